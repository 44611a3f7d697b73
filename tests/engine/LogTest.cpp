#include "engine/Log.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

TEST(LogTest, RedactsSecretsInEveryForm) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"username":"ann","password":"hunter22"})", R"({"username":"ann","password":"***"})"},
        {R"({"token": "abc.def", "id": 3})", R"({"token": "***", "id": 3})"},
        {R"({"new_password":"x","confirm_new_password":"y"})",
         R"({"new_password":"***","confirm_new_password":"***"})"},
        {"Authorization: Bearer abc123", "Authorization: ***"},
        {R"(headers {"Authorization":"Bearer abc123"})", R"(headers {"Authorization":"***"})"},
        {"GET https://chat.example/bot123:AAx/sendMessage", "GET https://chat.example/bot***/sendMessage"},
        {"login?username=ann&password=secret&x=1", "login?username=ann&password=***&x=1"},
        {"POST https://chat.example/bot1:A/sendMessage?chat_id=-100123&text=hi",
         "POST https://chat.example/bot***/sendMessage?chat_id=***&text=hi"},
        {R"({"user_token_count":5,"tokens":"a"})", R"({"user_token_count":5,"tokens":"a"})"},
        {R"({"password":"a\"b","x":1})", R"({"password":"***","x":1})"},
        {R"({"password":"a\\","token":"t"})", R"({"password":"***","token":"***"})"},
        // Markers in any case, several to a line, with an empty value before another, at the very end.
        {"authorization: bearer abc\r\nX: 1", "authorization: ***\r\nX: 1"},
        {"a Bearer t1, b BEARER t2", "a Bearer ***, b BEARER ***"},
        {"Bearer  Bearer abc", "Bearer  Bearer ***"},
        {"Bearer authorization: s3cret", "Bearer *** ***"},
        {"ends with Bearer ", "ends with Bearer "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Log::Redact(c.in), c.out) << c.in;
    }
}

TEST(LogTest, CaptureSeesRedactedLinesOnly) {
    ScopedLogCapture capture;
    Log::Info(R"(Response: {"token":"s3cr3t"})");
    EXPECT_TRUE(capture.Sink().Contains(R"("token":"***")"));
    EXPECT_FALSE(capture.Sink().Contains("s3cr3t"));
}

} // namespace
} // namespace pixora
