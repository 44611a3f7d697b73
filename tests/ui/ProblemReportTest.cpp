/*
 * Checks the text-building side of a problem report without a network: the report line made from
 * an error and a device, the chat-bot request address and the formatted mail. The tests share no
 * state; each builds its input, calls the formatter and compares the result. Address and Format
 * give an empty result for input that could change where a request goes or add a mail header.
 */
#include "ui/ProblemReport.h"
#include "engine/DeviceCulture.h"
#include "sdk/mail/ChatBotRequest.h"
#include "sdk/mail/MailMessage.h"
#include "tests/support/FakeDevice.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

TEST(ProblemReportTest, TextJoinsTheFourteenPiecesWithTheCountryRule) {
    struct Case {
        const char* locale;
        const char* expectedCulture; // pieces 6 to 8: country, "|", whole name
    };
    const Case cases[] = {
        {"en_US.UTF-8", "United States|English (United States)"},
        {"de", "|German"}, // a neutral culture has no country
        {"C", "Invariant Country|Invariant Language (Invariant Country)"},
    };
    for (const Case& c : cases) {
        FakeDevice device;
        device.SetCulture(DeviceCulture::FromLocale(c.locale));
        device.SetType(DeviceType::Handheld);
        // With "de" the country piece is empty but its label and the "|" stay: "Device Country ->
        // |German | FakeOS 1.0/Handheld: Fake Model".
        EXPECT_EQ(
            ProblemReport::Text("Map Not Found", device),
            std::string("Error/Warning Report: Map Not Found | Sent from: Device Unique ID -> fake-device-id"
                        " | Device Country -> ") +
                c.expectedCulture + " | FakeOS 1.0/Handheld: Fake Model")
            << c.locale;
    }
    // First "(" to last ")"; a broken pair gives no country.
    EXPECT_EQ(ProblemReport::Country("Chinese (Traditional, (Taiwan))"), "Traditional, (Taiwan)");
    // The ")" is at index 4 and the "(" at 11, so a length taken from the two would be negative.
    EXPECT_EQ(ProblemReport::Country("Odd ) name ("), "");
}

TEST(ProblemReportTest, ChatBotAddressPercentEncodesTheQueryValues) {
    // Text is encoded byte by byte, so "ü" in UTF-8 becomes %C3%BC. A space must be %20 and a plus
    // %2B, because form decoders read a bare "+" as a space.
    const auto address =
        ChatBotRequest::Address("https://chat.example/", "123:AbC_d-e", "-100 7", "a&b #c+d e=f/ü?");
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, "https://chat.example/bot123:AbC_d-e/sendMessage?chat_id=-100%207"
                        "&text=a%26b%20%23c%2Bd%20e%3Df%2F%C3%BC%3F");
    // A base without a slash gets one; settings that could change the address are refused.
    EXPECT_EQ(ChatBotRequest::Address("http://h:1", "t", "1", "x"),
              "http://h:1/bott/sendMessage?chat_id=1&text=x");
    for (const char* token : {"", "12/../x", "a?b", "a b", "a#b"})
        EXPECT_FALSE(ChatBotRequest::Address("https://chat.example/", token, "1", "x")) << token;
    EXPECT_FALSE(ChatBotRequest::Address("file:///etc/", "t", "1", "x"));
}

TEST(ProblemReportTest, MailKeepsHeadersSafeAndLinesShort) {
    // One body covers three dangers: a line far over the limit, a line starting with a dot, which
    // SMTP treats specially, and a non-ASCII letter.
    MailMessage mail{"reports@pixora.test", "support@pixora.test", "Report Mail",
                     std::string(300, 'x') + "\n.hidden\nü"};
    const auto text = mail.Format(0);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Subject: Report Mail\r\n"), std::string::npos);
    const std::string body = text->substr(text->find("\r\n\r\n") + 4);
    for (size_t start = 0, end; (end = body.find("\r\n", start)) != std::string::npos; start = end + 2) {
        // Quoted-printable allows 76 characters in a line, its CRLF not counted.
        EXPECT_LE(end - start, 76u);
        EXPECT_NE(body[start], '.'); // no line could end the data
    }
    EXPECT_NE(body.find("=C3=BC"), std::string::npos);
    // A line break would start a new header, and a comma would add a second recipient.
    for (const char* bad : {"a@b\r\nBcc: x@y", "<a@b>", "nobody", "a@b, c@d"}) {
        MailMessage m{bad, "support@pixora.test", "s", "b"};
        EXPECT_FALSE(m.Format(0)) << bad;
    }
    MailMessage injected{"a@b.c", "d@e.f", "Report\r\nBcc: x@y", "b"};
    EXPECT_FALSE(injected.Format(0));
}

} // namespace
} // namespace pixora
