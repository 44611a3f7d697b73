// Every record written by our writer reads back equal, with every field set.
#include "protocol/records/AllRecords.h"
#include "protocol/records/RecordJson.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Gives every field a distinct non-zero value (two entries per list), so a
// field the writer drops or the reader misplaces shows up as a difference.
void Fill(void* record, const RecordType& type, int& counter) {
    for (const FieldSpec& field : type.fields) {
        void* member = field.member(record);
        ++counter;
        switch (field.kind) {
        case FieldKind::Int32:
            *static_cast<int32_t*>(member) = counter % 2 ? counter : -counter;
            break;
        case FieldKind::Bool:
            *static_cast<bool*>(member) = true;
            break;
        case FieldKind::Double:
            *static_cast<double*>(member) = 1700000000.25 + counter;
            break;
        case FieldKind::Text:
            *static_cast<std::string*>(member) = "t\"\\\n\xC3\xA9" + std::to_string(counter);
            break;
        case FieldKind::Record:
            Fill(field.nested->add(member), field.nested->type(), counter);
            break;
        case FieldKind::List:
            Fill(field.nested->add(member), field.nested->type(), counter);
            Fill(field.nested->add(member), field.nested->type(), counter);
            break;
        }
    }
}

template <class R> class RecordRoundTrip : public testing::Test {};

// The one list of wire records, as the test framework's type list.
template <class List> struct AsTestTypes;
template <class... R> struct AsTestTypes<RecordList<R...>> { using Types = testing::Types<R...>; };
using RecordTypes = AsTestTypes<AllRecords>::Types;
TYPED_TEST_SUITE(RecordRoundTrip, RecordTypes);

TYPED_TEST(RecordRoundTrip, FullRecordReadsBackEqualInBothStyles) {
    TypeParam written;
    int counter = 0;
    Fill(&written, TypeParam::Type(), counter);
    for (auto style : {RecordJson::Style::Compact, RecordJson::Style::Indented}) {
        std::string text = RecordJson::Write(written, style);
        TypeParam read;
        std::string error;
        ASSERT_TRUE(RecordJson::Read(text, read, &error)) << error << "\n" << text;
        EXPECT_TRUE(read == written) << text;
    }
}

TYPED_TEST(RecordRoundTrip, EmptyRecordReadsBackEmpty) {
    std::string text = RecordJson::Write(TypeParam{});
    TypeParam read;
    int counter = 0;
    Fill(&read, TypeParam::Type(), counter);
    ASSERT_TRUE(RecordJson::Read(text, read)) << text;
    EXPECT_TRUE(read == TypeParam{}) << text;
}

} // namespace
} // namespace pixora
