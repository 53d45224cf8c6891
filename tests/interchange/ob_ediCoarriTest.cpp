/*
 * Tests the COARRI message builder. A coarri holds envelope and header segments plus a list of
 * per-container equipment items added with AddEquipment. RenderMessage writes only the segments
 * that hold values, each ended by an apostrophe and CRLF, and fills in the UNT segment count
 * itself. FillCoarri builds a whole message from a vessel description, rows of full and empty
 * containers and a time; ClearAll and a second fill drop what came before. Output is checked as
 * exact text and through an EDIFACT syntax checker, and a last test checks that a new COPARN
 * declares its segment tags without values.
 */
#include "interchange/ob_ediCoarri.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EdifactSyntaxChecker.h"
#include "interchange/ob_ediCOPARN.h"
#include "platform/DateTime.h"
#include "platform/NumberText.h"

using interchange::coarri;
using interchange::CoarriCall;
using interchange::FillCoarri;
using platform::ListItem;
using platform::ListItems;

namespace {

// A row of the list editor: the container number as caption and its fifteen sub-items.
ListItem Row(std::string number, std::string type, std::string weight, std::string tare,
             std::string loading = "UY MVD", std::string discharge = "BR SSZ") {
    ListItem row;
    row.caption = std::move(number);
    // Sized first so that the writes to indexes 8 and 9, the ports of loading and discharge, are
    // in range; every column not set stays an empty string.
    row.subItems.assign(15, "");
    row.subItems[0] = std::move(type);
    row.subItems[1] = std::move(weight);
    row.subItems[2] = std::move(tare);
    row.subItems[8] = std::move(loading);
    row.subItems[9] = std::move(discharge);
    return row;
}

// The optional from EncodeDateTime is dereferenced because this day exists; the messages show it
// as 240315:1405 in UNB and 202403151405 in DTM.
const platform::TDateTime kNow = *platform::EncodeDateTime({2024, 3, 15, 14, 5, 0, 0});

void ExpectValidInterchange(const std::string& text) {
    const auto errors = edifactcheck::CheckInterchange(text);
    // On failure the checker's errors and the whole interchange are printed together.
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors) << "\n" << text;
}

// The envelope of an interchange of one message: UNB, UNH, UNT and UNZ with their references.
void SetEnvelope(coarri& m) {
    // The interchange reference REF1 goes into both UNB and UNZ, and the message reference M1 into
    // both UNH and UNT, so each opening and closing segment pair carries the same reference.
    m.UNB.segments.SetValue("S001", "0001", "UNOA");
    m.UNB.segments.SetValue("S001", "0002", "2");
    m.UNB.segments.SetValue("0020", "0020", "REF1");
    m.UNH.segments.SetValue("0062", "0062", "M1");
    m.UNH.segments.SetValue("S009", "0065", "COARRI");
    m.UNT.segments.SetValue("0062", "0062", "M1");
    m.UNZ.segments.SetValue("0036", "0036", "1");
    m.UNZ.segments.SetValue("0020", "0020", "REF1");
}

int CountOfUnt(const std::string& text) {
    // Gives the first element of the first UNT segment, or -1 when there is no UNT or its count
    // does not parse.
    for (const auto& s : edifactcheck::Tokenise(text).segments)
        if (s.tag == "UNT") return static_cast<int>(platform::ParseInt(s.At(0)).value_or(-1));
    return -1;
}

}  // namespace

TEST(Coarri, NewOrClearedMessageRendersNothing) {
    coarri m;
    // A new message has no values, so not even empty envelope segments are written.
    EXPECT_EQ(m.RenderMessage(), "");
    SetEnvelope(m);
    m.AddEquipment().EQD.segments.SetValue("8053", "8053", "CN");
    ASSERT_NE(m.RenderMessage(), "");
    m.ClearAll();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.RenderMessage(), "");
}

TEST(Coarri, OnlySegmentsWithValuesAreRendered) {
    coarri m;
    m.UNB.segments.SetValue("S001", "0001", "UNOA");
    m.UNH.segments.SetValue("0062", "0062", "M1");
    m.UNZ.segments.SetValue("0036", "0036", "1");
    // No trailing separators follow the last set element, and UNT, UNT and the rest, having no
    // values, are left out entirely.
    EXPECT_EQ(m.RenderMessage(), "UNB+UNOA'\r\nUNH+M1'\r\nUNZ+1'\r\n");
}

TEST(Coarri, TwoContainersWithSomeEmptySegments) {
    coarri m;
    SetEnvelope(m);
    m.BGM.segments.SetValue("C002", "1001", "270");
    m.DTM.segments.SetValue("C507", "2005", "137");  // TDT, LOC and NAD stay empty

    auto& first = m.AddEquipment();
    first.EQD.segments.SetValue("C237", "8260", "ABCU1234567");
    first.MEA.segments.SetValue("C174", "6314", "24000");
    first.DTM.segments.SetValue("C507", "2380", "202403151405");
    first.LOC.segments.SetValue("3227", "3227", "7");  // kept in the item, not rendered
    auto& second = m.AddEquipment();
    second.EQD.segments.SetValue("C237", "8260", "MSKU7654321");
    // The apostrophe is the segment terminator, so the writer escapes it as ?' in the output.
    second.RFF.segments.SetValue("C506", "1154", "BK'7");
    second.SEL.segments.SetValue("9308", "9308", "S1");
    m.CNT.segments.SetValue("C270", "6066", "2");
    m.UNT.segments.SetValue("0074", "0074", "999");  // replaced by the real count

    // UNT counts UNH through UNT but not UNB or UNZ: UNH, BGM, DTM, three segments for each
    // container, CNT and UNT give 1 + 2 + 3 + 3 + 1 + 1 = 11.
    EXPECT_EQ(m.RenderMessage(),
              "UNB+UNOA:2++++REF1'\r\n"
              "UNH+M1+COARRI'\r\n"
              "BGM+270'\r\n"
              "DTM+137'\r\n"
              "EQD++ABCU1234567'\r\n"
              "MEA+++:24000'\r\n"
              "DTM+:202403151405'\r\n"
              "EQD++MSKU7654321'\r\n"
              "RFF+:BK?'7'\r\n"
              "SEL+S1'\r\n"
              "CNT+:2'\r\n"
              "UNT+11+M1'\r\n"
              "UNZ+1+REF1'\r\n");
    ExpectValidInterchange(m.RenderMessage());
}

TEST(Coarri, ClearAllLeavesOnlyWhatIsSetAfterwards) {
    coarri m;
    SetEnvelope(m);
    m.AddEquipment().EQD.segments.SetValue("8053", "8053", "CN");
    m.AddEquipment().EQD.segments.SetValue("8053", "8053", "CN");
    m.RenderMessage();
    m.ClearAll();
    EXPECT_EQ(m.Count(), 0);
    // After ClearAll no items remain, so index 0 is out of range.
    EXPECT_THROW(m.GetItem(0), std::out_of_range);
    m.UNH.segments.SetValue("0062", "0062", "M2");
    m.AddEquipment().SEL.segments.SetValue("9308", "9308", "S9");
    // The envelope values set before ClearAll are gone; only the UNH reference and the new item's
    // SEL remain.
    EXPECT_EQ(m.RenderMessage(), "UNH+M2'\r\nSEL+S9'\r\n");
}

TEST(Coarri, SegmentCountFollowsTheContainers) {
    // Header UNH BGM DTM TDT LOC NAD, trailer CNT UNT; five segments per full container.
    for (const auto& [containers, count] : {std::pair{0, 8}, {1, 13}, {3, 23}}) {
        ListItems full;
        for (int i = 0; i < containers; ++i)
            full.push_back(Row("ABCU-12345" + std::to_string(i) + "-0", "22G1", "1000", "2000"));
        coarri m;
        // The braces hold the vessel name, the manifest type and the operator's name; the empty
        // list is the one for empty containers.
        FillCoarri(m, {"MAR AZUL", 0, "NAVIERA"}, full, {}, kNow);
        const std::string text = m.RenderMessage();
        EXPECT_EQ(CountOfUnt(text), count) << containers << " containers";
        ExpectValidInterchange(text);
    }
}

TEST(Coarri, FileOfThreeFullAndTwoEmptyContainers) {
    const ListItems full = {Row("ABCU-123456-7", "22G1", "24000", "2200"),
                            Row("MSKU-765432-1", "45G1", "28500.5", "3900"),
                            Row("TGHU-111111-0", "22G1", "18000", "2250")};
    const ListItems empty = {Row("CAIU-222222-3", "22G1", "0", "2230"),
                             Row("TCLU-333333-4", "42G1", "", "3800")};
    coarri m;
    FillCoarri(m, {"MAR DEL PLATA", 0, "NAVIERA SUR SA"}, full, empty, kNow);
    const std::string text = m.RenderMessage();
    // Container numbers lose their hyphens. Full containers get 5 in EQD and their weight column
    // in MEA, while empty ones get 4, their tare as the weight and a fixed DTM instead of kNow.
    // CNT counts all five containers, and UNT gives 8 + 5 × 5 = 33.
    EXPECT_EQ(text,
              "UNB+UNOA:2+NAVELOS:ZZ+NAVIERA SUR SA:ZZ+240315:1405+2403150001'\r\n"
              "UNH+2403150001+COARRI:D:95B:UN:SMDG20'\r\n"
              "BGM+270+2403150001+9'\r\n"
              "DTM+137:202403151405:203'\r\n"
              "TDT+20+001N+1++CARR:172:87+++9000001:103::MAR DEL PLATA'\r\n"
              "LOC+9+ZZTRM:139:6'\r\n"
              "NAD+CA+CARR:160:ZZZ'\r\n"
              "EQD+CN+ABCU1234567+22G1++3+5'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:24000'\r\n"
              "DTM+203:202403151405:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "EQD+CN+MSKU7654321+45G1++3+5'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:28500.5'\r\n"
              "DTM+203:202403151405:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "EQD+CN+TGHU1111110+22G1++3+5'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:18000'\r\n"
              "DTM+203:202403151405:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "EQD+CN+CAIU2222223+22G1++3+4'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:2230'\r\n"
              "DTM+203:202401010800:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "EQD+CN+TCLU3333334+42G1++3+4'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:3800'\r\n"
              "DTM+203:202401010800:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "CNT+16:5'\r\n"
              "UNT+33+2403150001'\r\n"
              "UNZ+1+2403150001'\r\n");
    ExpectValidInterchange(text);

    // The items keep the container's port of loading and its operator; the empty containers'
    // port codes lose their blanks, the full ones' keep them.
    EXPECT_EQ(m.GetItem(0).LOC.Render(), "LOC+7+UY MVD:139:6'");
    EXPECT_EQ(m.GetItem(3).LOC.Render(), "LOC+7+UYMVD:139:6'");
    // The item also keeps the operator as NAD with qualifier CF, in lower case.
    EXPECT_EQ(m.GetItem(4).NAD.Render(), "NAD+CF+CARR:160:zzz'");
}

TEST(Coarri, StatusFollowsTheManifestType) {
    const ListItems full = {Row("ABCU-123456-7", "22G1", "24000", "2200")};
    // Manifest type 0 gives 3 in the fifth EQD element, 1 gives 2, and -1 leaves it empty.
    for (const auto& [type, eqd] : {std::pair{0, "EQD+CN+ABCU1234567+22G1++3+5'"},
                                    {1, "EQD+CN+ABCU1234567+22G1++2+5'"},
                                    {-1, "EQD+CN+ABCU1234567+22G1+++5'"}}) {
        coarri m;
        FillCoarri(m, {"MAR AZUL", type, "NAVIERA"}, full, {}, kNow);
        EXPECT_EQ(m.GetItem(0).EQD.Render(), eqd) << type;
    }
}

TEST(Coarri, NamesWithServiceCharactersKeepTheInterchangeWhole) {
    const ListItems full = {Row("ABCU-123456-7", "22G1", "24000", "2200")};
    coarri m;
    // Both names contain EDIFACT service characters, which must come out escaped for the
    // interchange to stay valid.
    FillCoarri(m, {"O'HIGGINS+1", 1, "D'AMICO: LINEAS?"}, full, {}, kNow);
    const std::string text = m.RenderMessage();
    ExpectValidInterchange(text);
    const auto tokens = edifactcheck::Tokenise(text);
    ASSERT_GE(tokens.segments.size(), 5u);
    // The tokeniser undoes the escaping, so the third UNB element reads back exactly as the
    // operator's name was given.
    EXPECT_EQ(tokens.segments[0].At(2, 0), "D'AMICO: LINEAS?");
    EXPECT_EQ(tokens.segments[4].tag, "TDT");
    // The vessel name is the fourth component of TDT's eighth element.
    EXPECT_EQ(tokens.segments[4].At(7, 3), "O'HIGGINS+1");
}

TEST(Coarri, ASecondFillLeavesNothingOfTheFirst) {
    coarri m;
    FillCoarri(m, {"MAR AZUL", 0, "NAVIERA"},
               {Row("ABCU-123456-7", "22G1", "24000", "2200"),
                Row("MSKU-765432-1", "45G1", "28500", "3900")},
               {}, kNow);
    // The second fill has one empty container and no full ones.
    FillCoarri(m, {"RIO", 1, "OTRA"}, {}, {Row("CAIU-222222-3", "22G1", "0", "2230")}, kNow);
    EXPECT_EQ(m.Count(), 1);
    const std::string text = m.RenderMessage();
    EXPECT_EQ(text.find("ABCU"), std::string::npos);
    EXPECT_NE(text.find("CNT+16:1'"), std::string::npos);
    // One container gives 8 + 5 = 13.
    EXPECT_EQ(CountOfUnt(text), 13);
    ExpectValidInterchange(text);

    coarri none;
    // With no containers at all, CNT is still written, with 0.
    FillCoarri(none, {"RIO", 1, "OTRA"}, {}, {}, kNow);
    EXPECT_NE(none.RenderMessage().find("CNT+16:0'"), std::string::npos);
}

TEST(Coparn, DeclaresItsSegmentsWithoutValues) {
    const interchange::COPARN m;
    // RFF, LOC and NAD each appear under several members, so their tags repeat in the expected
    // string.
    const interchange::TEDI* segments[] = {&m.UNB, &m.UNH, &m.BGM, &m.TMD, &m.RFF1, &m.RFF2,
                                           &m.RFF3, &m.TDT, &m.LOC1, &m.LOC2, &m.NAD1, &m.NAD2,
                                           &m.NAD3, &m.NAD4, &m.DTM, &m.GID, &m.DGS, &m.FTX,
                                           &m.CNT, &m.UNT};
    std::string tags;
    for (const auto* s : segments) {
        tags += s->tag + " ";
        EXPECT_FALSE(s->segments.HasValues()) << s->tag;
    }
    EXPECT_EQ(tags,
              "UNB UNH BGM TMD RFF RFF RFF TDT LOC LOC NAD NAD NAD NAD DTM GID DGS FTX CNT UNT ");
}
