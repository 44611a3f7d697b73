#include "protocol/records/EmailPattern.h"

#include "protocol/records/Utf16Text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace pixora {
namespace {

// The word class is spelt out: PCRE2's \w leaves out marks and connectors
// other than "_". DOLLAR_ENDONLY keeps a final newline from slipping through.
constexpr std::string_view pattern =
    R"(^[\p{L}\p{M}\p{Nd}\p{Pc}!#$%&'*+\-/=?\^_`{|}~]+(\.[\p{L}\p{M}\p{Nd}\p{Pc}!#$%&'*+\-/=?\^_`{|}~]+)*)"
    R"(@((([\-\p{L}\p{M}\p{Nd}\p{Pc}]+\.)+[a-zA-Z]{2,4})|(([0-9]{1,3}\.){3}[0-9]{1,3}))$)";

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

pcre2_code* Compiled() {
    static std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                      PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
        return std::unique_ptr<pcre2_code, CodeDeleter>(c);
    }();
    return code.get();
}

} // namespace

bool EmailPattern::Matches(std::string_view text, size_t maxLength) {
    // One UTF-16 unit takes at most three UTF-8 bytes: longer texts are out
    // before they are counted or matched.
    if (text.empty() || text.size() > maxLength * 3 || Utf16Text::Length(text) > maxLength)
        return false;
    pcre2_code* code = Compiled();
    if (!code)
        return false;
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    if (!match)
        return false;
    // Invalid UTF-8 comes back as a negative error code: not an address.
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr);
    pcre2_match_data_free(match);
    return rc > 0;
}

} // namespace pixora
