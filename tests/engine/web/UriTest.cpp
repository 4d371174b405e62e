/*
 * Checks the URI parser and the percent-encoding helpers with tables of inputs and exact outputs.
 * Parsing splits an absolute address into its parts without decoding them, and yields nothing for
 * malformed text. Encoding comes in two dialects, form and data string, and the table runs both
 * ways so that each decoder must undo its encoder. The tests share no state and may run in any
 * order.
 */
#include "engine/web/Uri.h"

#include <gtest/gtest.h>

using namespace engine::web;

TEST(UriTest, ParsesAbsoluteAddresses) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* query;
        const char* fragment;
    };
    // A port of -1 means none was written. Scheme and host come out in lower case, while path,
    // query and fragment keep their case and escapes: "%41" stays "%41", not "A". User info is
    // dropped from the host, and an IPv6 host keeps its brackets.
    const Case cases[] = {
        {"https://api.example.test/user/profile", "https", "api.example.test", -1, "/user/profile", "", ""},
        {"HTTP://Host.Test:8080/a%20b?x=1&y=%41#frag", "http", "host.test", 8080, "/a%20b", "x=1&y=%41", "frag"},
        {"ZRT://AUTH?code=a+b&x=%41#code=z", "zrt", "auth", -1, "", "code=a+b&x=%41", "code=z"},
        {"zrt:///auth", "zrt", "", -1, "/auth", "", ""},
        {"zrt:auth", "zrt", "", -1, "auth", "", ""},
        {"http://user:pw@127.0.0.1:9/", "http", "127.0.0.1", 9, "/", "", ""},
        {"http://[::1]:443/x", "http", "[::1]", 443, "/x", "", ""},
        {"http://h?", "http", "h", -1, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto uri = Uri::TryParse(c.text);
        ASSERT_TRUE(uri);
        EXPECT_EQ(uri->scheme, c.scheme);
        EXPECT_EQ(uri->host, c.host);
        EXPECT_EQ(uri->port, c.port);
        EXPECT_EQ(uri->path, c.path);
        EXPECT_EQ(uri->query, c.query);
        EXPECT_EQ(uri->fragment, c.fragment);
    }
    auto withEmptyQuery = Uri::TryParse("http://h?");
    EXPECT_TRUE(withEmptyQuery->hasQuery);
    EXPECT_FALSE(withEmptyQuery->hasFragment);
    EXPECT_EQ(Uri::TryParse("https://h/")->EffectivePort(), 443);
    EXPECT_EQ(Uri::TryParse("http://h/")->EffectivePort(), 80);
}

TEST(UriTest, RejectsWhatIsNotAnAbsoluteAddress) {
    for (const char* text : {"", "/relative/path", "no-scheme", "1http://h/", "ht tp://h/", "http://h /x",
                             "http://h/\n", "http://h:99999/", "http://h:12a/", "http://[::1/", ":x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Uri::TryParse(text));
    }
}

TEST(UriTest, EscapingTables) {
    struct Case {
        const char* plain;
        const char* form;
        const char* data;
    };
    // The dialects differ in three places: form writes a space as "+", keeps "*" and escapes "~";
    // the data string writes "%20", escapes "*" and keeps "~".
    const Case cases[] = {
        {"", "", ""},
        {"a b", "a+b", "a%20b"},
        {"#FFFFFF", "%23FFFFFF", "%23FFFFFF"},
        {"https://x.test/p?q=1&r=2", "https%3A%2F%2Fx.test%2Fp%3Fq%3D1%26r%3D2", "https%3A%2F%2Fx.test%2Fp%3Fq%3D1%26r%3D2"},
        {"-._*~+", "-._*%7E%2B", "-._%2A~%2B"},
        {"\xC3\xA9", "%C3%A9", "%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(FormUrlEncode(c.plain), c.form);
        EXPECT_EQ(EscapeDataString(c.plain), c.data);
        EXPECT_EQ(FormUrlDecode(c.form), c.plain);
        EXPECT_EQ(UnescapeDataString(c.data), c.plain);
    }
    // The length is given because the NUL would otherwise end the string; decoding also takes
    // lower-case hex digits.
    EXPECT_EQ(FormUrlEncode(std::string("\0\n", 2)), "%00%0A");
    EXPECT_EQ(FormUrlDecode("%00%0a"), std::string("\0\n", 2));
}

TEST(UriTest, DecodingLeavesBrokenEscapesAsWritten) {
    EXPECT_EQ(UnescapeDataString("100%"), "100%");
    EXPECT_EQ(UnescapeDataString("%4"), "%4");
    // A broken escape does not stop the scan: "%zz" is copied and the valid "%41" after it still
    // becomes "A".
    EXPECT_EQ(UnescapeDataString("%zz%41"), "%zzA");
    EXPECT_EQ(UnescapeDataString("a+b"), "a+b");
    EXPECT_EQ(FormUrlDecode("a+b%2B"), "a b+");
    // Decoding happens once: an escaped percent stays an escape's text.
    EXPECT_EQ(UnescapeDataString("%2541"), "%41");
}

TEST(UriTest, FormEncodesFieldsInOrder) {
    EXPECT_EQ(EncodeForm({}), "");
    EXPECT_EQ(EncodeForm({{"data", "zrt://auth?x=1"}, {"background", "#FFFFFF"}, {"empty", ""}, {"a b", "c&d"}}),
              "data=zrt%3A%2F%2Fauth%3Fx%3D1&background=%23FFFFFF&empty=&a+b=c%26d");
}
