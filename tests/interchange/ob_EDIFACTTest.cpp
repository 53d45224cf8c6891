/*
 * Tests how TEDI, TSegments and TSegment render EDIFACT text, and how values are set and found. A
 * segment renders as its tag, then "+" and its data elements joined by "+", ending in "'".
 * Components within a data element are joined by ":", and "?", ":", "+" and "'" are escaped with
 * "?". Trailing empty parts are dropped and each data element is trimmed at its ends. A segment
 * with no value renders nothing.
 */
#include "interchange/ob_EDIFACT.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/EdifactSyntaxChecker.h"

using interchange::TEDI;
using interchange::TSegment;
using interchange::TSegments;
using interchange::TValue;

namespace {

// A data element of the given code whose components carry the codes E1, E2, ... and the values.
TSegment Composite(const std::vector<std::string>& values) {
    // The component names are left empty, because only the values matter for rendering.
    TSegment segment;
    segment.code = "C999";
    for (std::size_t i = 0; i < values.size(); ++i)
        segment.values.AddElement("E" + std::to_string(i + 1), "").value = values[i];
    return segment;
}

// A segment XYZ of simple data elements S1, S2, ... holding the values.
TEDI Simple(const std::vector<std::string>& values) {
    TEDI edi;
    edi.tag = "XYZ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string code = "S" + std::to_string(i + 1);
        // A simple data element is modelled as a composite with one component of the same code.
        edi.segments.AddComposite(code, code).values.AddElement(code, code).value = values[i];
    }
    return edi;
}

}  // namespace

TEST(EdifactRender, DataElementCases) {
    struct Case { std::vector<std::string> values; std::string text; };
    // Components are escaped, trailing empty (but not blank) ones are dropped, the rest are joined
    // by ":", and the whole data element is then trimmed. So {"A", " "} joins to "A: " and trims
    // to "A:", while {" ", ""} drops the empty one and trims " " to nothing.
    const Case cases[] = {
        {{"UNOA", "2"}, "UNOA:2"},
        {{"A", "", ""}, "A"},
        {{"", "B"}, ":B"},
        {{"", "", "C", ""}, "::C"},
        {{"", ""}, ""},
        {{}, ""},
        {{" "}, ""},
        {{"  A ", " B  "}, "A : B"},  // only the ends of the data element are trimmed
        {{"A", " ", "B"}, "A: :B"},
        // A blank-only value is a value: its separator stays, the blank is trimmed away.
        {{"A", " "}, "A:"},
        {{"A ", " "}, "A :"},
        {{"", " "}, ":"},
        {{" ", " "}, ":"},
        {{"A", " ", ""}, "A:"},
        {{"A", "", " "}, "A::"},
        {{" ", ""}, ""},
        {{"A:", " "}, "A?::"},
        {{" ", "B"}, ":B"},
        {{"\tA\r\n"}, "A"},
        {{"AB:"}, "AB?:"},
        {{"A", ":"}, "A:?:"},
        {{"O'BRIEN"}, "O?'BRIEN"},
        {{"1+1"}, "1?+1"},
        {{"WHY?"}, "WHY??"},
        {{"?:+'"}, "???:?+?'"},
        {{"A B", "Ñandú"}, "A B:Ñandú"},
    };
    for (const auto& c : cases) {
        const TSegment segment = Composite(c.values);
        EXPECT_EQ(segment.Render(), c.text) << "values: " << testing::PrintToString(c.values);
    }
}

TEST(EdifactRender, SegmentCases) {
    struct Case { std::vector<std::string> values; std::string text; };
    // A segment appears when any value is non-empty, blanks included. Its elements are then
    // trimmed and trailing empty ones dropped, so {" "} leaves only "XYZ+'" and {"A", "  "} gives
    // "XYZ+A'".
    const Case cases[] = {
        {{"A", "", "B", "", ""}, "XYZ+A++B'"},
        {{"", "", ""}, ""},
        {{}, ""},
        {{" "}, "XYZ+'"},  // a blank is a value, but trimmed away
        {{"  A", "B  "}, "XYZ+A+B'"},
        {{"", "A"}, "XYZ++A'"},
        {{"AB+"}, "XYZ+AB?+'"},
        {{"A", "B'"}, "XYZ+A+B?''"},
        {{"A", "  "}, "XYZ+A'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Simple(c.values).Render(), c.text) << testing::PrintToString(c.values);
}

TEST(EdifactRender, NoValueMeansNoSegmentEvenWithATag) {
    TEDI edi;
    EXPECT_EQ(edi.Render(), "");
    edi.tag = "UNB";
    edi.segments.AddComposite("S001", "SYNTAX IDENTIFIER").values.AddElement("0001", "x");
    EXPECT_EQ(edi.Render(), "");
    // TSegments::Render on its own still emits the terminator when there are no values.
    EXPECT_EQ(edi.segments.Render(), "'");
}

// Whatever the values, another reader gets back exactly the values (trimmed at the ends of
// each data element) in their data elements and components.
TEST(EdifactRender, ValuesSurviveAnIndependentReader) {
    // Each value contains separators or the release character itself, so a wrong escape would
    // shift the element or component boundaries that the tokeniser finds.
    const std::vector<std::vector<std::string>> elements = {
        {"O'BRIEN & SONS", "A+B", "C:D"},
        {"?"},
        {"", "x?'y", "END:"},
        {"LAST'"},
    };
    TEDI edi;
    edi.tag = "NAD";
    for (std::size_t e = 0; e < elements.size(); ++e) {
        auto& segment = edi.segments.AddComposite("C" + std::to_string(e), "");
        for (const auto& v : elements[e]) segment.values.AddElement("0000", "").value = v;
    }
    // Tokenise is a separate EDIFACT reader. Any error, an extra segment or a changed value means
    // the escaping lost information.
    const auto tokens = edifactcheck::Tokenise(edi.Render());
    ASSERT_TRUE(tokens.errors.empty()) << testing::PrintToString(tokens.errors);
    ASSERT_EQ(tokens.segments.size(), 1u);
    EXPECT_EQ(tokens.segments[0].tag, "NAD");
    EXPECT_EQ(tokens.segments[0].elements, elements);
}

// SetValue matches both the data element code and the component code exactly, letter case
// included, and does nothing when either is missing.
TEST(EdifactSegments, SetValueOnMissingCodesChangesNothing) {
    TEDI edi;
    edi.tag = "DTM";
    auto& c507 = edi.segments.AddComposite("C507", "DATE/TIME/PERIOD");
    c507.values.AddElement("2005", "qualifier");
    c507.values.AddElement("2380", "value");
    edi.segments.SetValue("C508", "2005", "137");  // no such data element
    edi.segments.SetValue("C507", "2381", "137");  // no such component
    edi.segments.SetValue("c507", "2005", "137");  // letter case counts
    EXPECT_FALSE(edi.segments.HasValues());
    EXPECT_EQ(edi.Render(), "");

    edi.segments.SetValue("C507", "2380", "202403151405");
    // The empty qualifier before the value keeps its ":", so the date stays the second component.
    EXPECT_EQ(edi.Render(), "DTM+:202403151405'");
}

// With repeated codes, SetValue and Find choose the last match, both among the components of a
// data element and among the data elements of a segment.
TEST(EdifactSegments, SetValueOnRepeatedCodesReachesOnlyTheLast) {
    TEDI edi;
    edi.tag = "SEL";
    edi.segments.AddComposite("9308", "seal").values.AddElement("9308", "seal");
    auto& c208 = edi.segments.AddComposite("C208", "IDENTITY NUMBER RANGE");
    c208.values.AddElement("7402", "Object identifier");
    c208.values.AddElement("7402", "Object identifier");
    edi.segments.SetValue("C208", "7402", "A");
    EXPECT_EQ(c208.values.GetItem(0).value, "");
    EXPECT_EQ(c208.values.GetItem(1).value, "A");
    // The first data element, 9308, is empty but not trailing, so it leaves "++".
    EXPECT_EQ(edi.Render(), "SEL++:A'");

    // A data element code that repeats in the segment: the last one receives the value.
    edi.segments.AddComposite("C208", "IDENTITY NUMBER RANGE").values.AddElement("7402", "x");
    edi.segments.SetValue("C208", "7402", "B");
    EXPECT_EQ(edi.Render(), "SEL++:A+B'");
    EXPECT_EQ(edi.segments.Find("C208"), &edi.segments.GetItem(2));
}

// ClearValues empties every value but keeps the segments and components, so the same layout can be
// filled again.
TEST(EdifactSegments, ClearValuesKeepsTheLayout) {
    TEDI edi = Simple({"A", "B"});
    edi.segments.GetItem(0).values.AddElement("X", "").value = "C";
    ASSERT_TRUE(edi.segments.HasValues());
    edi.segments.ClearValues();
    EXPECT_FALSE(edi.segments.HasValues());
    EXPECT_EQ(edi.Render(), "");
    EXPECT_EQ(edi.segments.Count(), 2);
    EXPECT_EQ(edi.segments.GetItem(0).values.Count(), 2);
    EXPECT_EQ(edi.segments.GetItem(0).values.GetItem(1).code, "X");
}

// GetItem throws std::out_of_range for any index outside 0 to Count()-1. The references returned
// by Add and AddComposite stay valid while more items are added.
TEST(EdifactSegments, ItemsByPosition) {
    TSegments segments;
    EXPECT_THROW(segments.GetItem(0), std::out_of_range);
    auto& first = segments.Add();
    first.code = "A";
    auto& value = first.values.Add();
    value.code = "1";
    // Items added later leave earlier references valid.
    for (int i = 0; i < 100; ++i) segments.AddComposite("B", "").values.AddElement("2", "");
    EXPECT_EQ(&segments.GetItem(0), &first);
    EXPECT_EQ(segments.Find("A"), &first);
    EXPECT_EQ(first.values.Find("1"), &value);
    EXPECT_EQ(segments.Find("Z"), nullptr);
    EXPECT_THROW(segments.GetItem(-1), std::out_of_range);
    // 101 is one past the last index: the first item plus 100 added ones fill indices 0 to 100.
    EXPECT_THROW(segments.GetItem(101), std::out_of_range);
    EXPECT_THROW(first.values.GetItem(1), std::out_of_range);
}
