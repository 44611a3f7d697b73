#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace pixora {

// What a record field holds on the wire. Every record is built from these six
// kinds only, so one reader and one writer serve all of them.
enum class FieldKind : uint8_t {
    Int32,  // JSON integer, 32-bit signed
    Bool,   // JSON true / false
    Double, // JSON number, 64-bit float
    Text,   // JSON string
    Record, // JSON object held as std::optional<R>: absent until the answer carries it
    List,   // JSON array of objects held as std::vector<R>
};

struct RecordType;

// Operations on a nested record (std::optional) or a list of records
// (std::vector), so the reader and writer need not know the concrete type.
// An optional behaves as a list of at most one entry.
struct NestedOps {
    const RecordType& (*type)();
    void* (*add)(void* member); // makes the record present / appends an entry; returns it
    void (*clear)(void* member);
    void (*reserve)(void* member, size_t count); // room for count entries (lists only)
    size_t (*count)(const void* member);
    const void* (*at)(const void* member, size_t index);
};

// One field of a record: its JSON key and how to reach it inside the record.
struct FieldSpec {
    std::string_view key;
    FieldKind kind;
    void* (*member)(void* record);
    const NestedOps* nested = nullptr; // Record and List only
    // The key's first eight bytes as a little-endian word (zero beyond its
    // end), so the reader matches most keys with one comparison.
    uint64_t head = 0;

    const void* Member(const void* record) const { return member(const_cast<void*>(record)); }
};

// The field table of one record, in the order the fields are written.
struct RecordType {
    std::string_view name;
    std::span<const FieldSpec> fields;
};

namespace detail {

template <class M> struct MemberTraits;
template <class C, class T> struct MemberTraits<T C::*> {
    using Class = C;
    using Type = T;
};

template <class R>
inline constexpr NestedOps optionalOps{
    &R::Type,
    [](void* m) -> void* { return &static_cast<std::optional<R>*>(m)->emplace(); },
    [](void* m) { static_cast<std::optional<R>*>(m)->reset(); },
    [](void*, size_t) {},
    [](const void* m) -> size_t { return static_cast<const std::optional<R>*>(m)->has_value() ? 1 : 0; },
    [](const void* m, size_t) -> const void* { return &**static_cast<const std::optional<R>*>(m); },
};

template <class R>
inline constexpr NestedOps listOps{
    &R::Type,
    [](void* m) -> void* { return &static_cast<std::vector<R>*>(m)->emplace_back(); },
    [](void* m) { static_cast<std::vector<R>*>(m)->clear(); },
    [](void* m, size_t n) { static_cast<std::vector<R>*>(m)->reserve(n); },
    [](const void* m) -> size_t { return static_cast<const std::vector<R>*>(m)->size(); },
    [](const void* m, size_t i) -> const void* { return &(*static_cast<const std::vector<R>*>(m))[i]; },
};

template <class T> struct FieldKindOf;
template <> struct FieldKindOf<int32_t> {
    static constexpr FieldKind kind = FieldKind::Int32;
    static constexpr const NestedOps* ops = nullptr;
};
template <> struct FieldKindOf<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static constexpr const NestedOps* ops = nullptr;
};
template <> struct FieldKindOf<double> {
    static constexpr FieldKind kind = FieldKind::Double;
    static constexpr const NestedOps* ops = nullptr;
};
template <> struct FieldKindOf<std::string> {
    static constexpr FieldKind kind = FieldKind::Text;
    static constexpr const NestedOps* ops = nullptr;
};
template <class R> struct FieldKindOf<std::optional<R>> {
    static constexpr FieldKind kind = FieldKind::Record;
    static constexpr const NestedOps* ops = &optionalOps<R>;
};
template <class R> struct FieldKindOf<std::vector<R>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr const NestedOps* ops = &listOps<R>;
};

constexpr uint64_t KeyHead(std::string_view key) {
    uint64_t head = 0;
    for (size_t i = 0; i < key.size() && i < 8; ++i)
        head |= uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
    return head;
}

template <auto Member> void* Access(void* record) {
    using Traits = MemberTraits<decltype(Member)>;
    return &(static_cast<typename Traits::Class*>(record)->*Member);
}

} // namespace detail

// The field `Member` under the JSON key `key`, known at compile time so the
// reader can be compiled per record; its kind follows from the member's C++
// type, so a record cannot declare a kind it does not hold.
template <auto Member> struct TypedField {
    using Class = typename detail::MemberTraits<decltype(Member)>::Class;
    using Type = typename detail::MemberTraits<decltype(Member)>::Type;
    static constexpr auto member = Member;

    std::string_view key;

    constexpr FieldSpec Spec() const {
        using Kind = detail::FieldKindOf<Type>;
        return FieldSpec{key, Kind::kind, &detail::Access<Member>, Kind::ops, detail::KeyHead(key)};
    }
};

template <auto Member> constexpr TypedField<Member> Field(std::string_view key) {
    return TypedField<Member>{key};
}

// The run-time field table of a record, built from its Fields().
template <class R> const RecordType& RecordTypeOf() {
    static constexpr auto fields =
        std::apply([](auto... f) { return std::array<FieldSpec, sizeof...(f)>{f.Spec()...}; }, R::Fields());
    static constexpr RecordType type{R::recordName, fields};
    return type;
}

} // namespace pixora
