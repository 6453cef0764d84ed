#include "base/text/MarkupText.h"

#include <gtest/gtest.h>
#include <string>

namespace nimbora::text {
namespace {

TEST(MarkupText, HtmlEscapesWhatAnyTextFromOutsideHolds) {
    EXPECT_EQ(EscapeHtml("<a href=\"x\" title='y'>&amp;</a>"),
              "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;");
    EXPECT_EQ(EscapeHtml("Санкт-Петербург"), "Санкт-Петербург");
    EXPECT_EQ(EscapeHtml("\xF0\x9F\x8C\xA7 ok"), "\xF0\x9F\x8C\xA7 ok"); // four bytes
    // Broken UTF-8 (a stray byte, a cut sequence, an over-long form, a surrogate) and control
    // characters become U+FFFD; a page stays valid UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(EscapeHtml("a\xFF"
                         "b"),
              "a" + r + "b");
    EXPECT_EQ(EscapeHtml("\xD0"), r);
    EXPECT_EQ(EscapeHtml("\xC0\xBC"), r + r);
    EXPECT_EQ(EscapeHtml("\xED\xA0\x80"), r + r + r);
    EXPECT_EQ(EscapeHtml(std::string("x\0y\x1B", 4)), "x" + r + "y" + r);
}

// An attribute cannot be closed or broken by what it holds; code-page bytes pass.
TEST(MarkupText, XmlAttributesKeepTheirQuotes) {
    EXPECT_EQ(EscapeXmlAttribute("a\"b'<c>&d\r\n\xCC"), "a&quot;b'&lt;c&gt;&amp;d  \xCC");
}

} // namespace
} // namespace nimbora::text
