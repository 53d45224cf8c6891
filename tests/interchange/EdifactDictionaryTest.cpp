/*
 * Checks the EDIFACT segment classes against a dictionary fixture. Each class is built, and its
 * data elements and components are listed with their codes and names; the concatenated listing
 * must equal the fixture. It also checks that new segments hold no values and render to nothing.
 * Finally, it checks that SetValue places a value under the right element and component, so that
 * Render writes the right number of separators.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "interchange/ob_EDIFACT.h"

using namespace interchange;

namespace {

// Every segment class, in the dictionary's order.
const std::vector<std::function<TEDI()>>& AllSegments() {
    // Built once; each lambda yields a fresh segment, so no test changes another's.
    static const std::vector<std::function<TEDI()>> all = {
        [] { return TEDI(TUNB()); }, [] { return TEDI(TUNH()); }, [] { return TEDI(TBGM()); },
        [] { return TEDI(TDTM()); }, [] { return TEDI(TTDT()); }, [] { return TEDI(TLOC()); },
        [] { return TEDI(TNAD()); }, [] { return TEDI(TEQD()); }, [] { return TEDI(TRFF()); },
        [] { return TEDI(TMEA()); }, [] { return TEDI(TSEL()); }, [] { return TEDI(TCNT()); },
        [] { return TEDI(TUNT()); }, [] { return TEDI(TUNZ()); }, [] { return TEDI(TTMD()); },
        [] { return TEDI(TFTX()); }, [] { return TEDI(TGID()); }, [] { return TEDI(TDGS()); },
    };
    return all;
}

std::string Listing(const TEDI& edi) {
    std::string out = edi.tag + "\n";
    for (const auto& element : edi.segments) {
        // Two spaces before a data element and four before each of its components, with names in
        // quotes, matching the fixture's layout.
        out += "  " + element.code + " \"" + element.name + "\"\n";
        for (const auto& component : element.values)
            out += "    " + component.code + " \"" + component.name + "\"\n";
    }
    return out;
}

std::string ExpectedListing() {
    std::ifstream in(NAVELOS_FIXTURES_DIR "/edifact/segment-dictionary.txt");
    std::string line, out;
    // Blank lines and lines starting with # are notes in the fixture and are skipped.
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

}  // namespace

TEST(EdifactDictionary, LayoutsMatchTheListing) {
    const std::string expected = ExpectedListing();
    // An unreadable fixture yields an empty string, which is caught here rather than reported as a
    // long mismatch.
    ASSERT_FALSE(expected.empty());
    std::string actual;
    for (const auto& make : AllSegments()) actual += Listing(make());
    EXPECT_EQ(actual, expected);
}

TEST(EdifactDictionary, NewSegmentsHaveNoValues) {
    for (const auto& make : AllSegments()) {
        const TEDI edi = make();
        EXPECT_FALSE(edi.segments.HasValues()) << edi.tag;
        // A segment with no values renders as nothing at all, not even its tag.
        EXPECT_EQ(edi.Render(), "") << edi.tag;
    }
}

TEST(EdifactDictionary, ValuesLandWhereTheLayoutPutsThem) {
    TUNB syntax;
    syntax.segments.SetValue("S001", "0001", "UNOA");
    syntax.segments.SetValue("S001", "0002", "2");
    EXPECT_EQ(syntax.Render(), "UNB+UNOA:2'");

    // The date of preparation goes through S004 and 0007, the code the qualifiers share.
    TUNB date;
    date.segments.SetValue("S004", "0007", "240315");
    date.segments.SetValue("S004", "0019", "1405");
    // S004 is the fourth data element, so three empty elements come before it, and nothing after
    // it is written.
    EXPECT_EQ(date.Render(), "UNB++++240315:1405'");
    // The same code 0007 under S002 stays empty, because SetValue finds the element first and then
    // the component within it.
    EXPECT_EQ(date.segments.Find("S002")->values.Find("0007")->value, "");

    TNAD name;
    name.segments.SetValue("C058", "3124", "LINEAS DEL SUR");
    // C058 is the third data element and 3124 its fifth component, so two empty elements come
    // first, then four empty components.
    EXPECT_EQ(name.Render(), "NAD+++::::LINEAS DEL SUR'");

    TGID packages;
    packages.segments.SetValue("C213", "7224", "12");
    EXPECT_EQ(packages.Render(), "GID++++++12'");

    // The shared codes 1131 and 3055 are told apart by their data element.
    TTDT transport;
    transport.segments.SetValue("C040", "1131", "172");
    transport.segments.SetValue("C222", "1131", "103");
    // 1131 is the second component of both C040 and C222, which are the fifth and the eighth data
    // elements.
    EXPECT_EQ(transport.Render(), "TDT+++++:172+++:103'");

    TDGS label;
    label.segments.SetValue("C236", "8246", "X");
    EXPECT_EQ(label.Render(), "DGS++++++++++::X'");
}
