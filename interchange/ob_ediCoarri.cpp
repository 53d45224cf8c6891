/*
 * Builds the COARRI interchange in two steps. FillCoarri clears the message, sets fixed codes and
 * the sample values into the header segments, appends one equipment group for each full row and
 * then each empty row, and fills CNT, UNT and UNZ. RenderMessage then walks the segments in a
 * fixed order and joins the non-empty ones with CR LF. UNT's segment count is not set by
 * FillCoarri: it is computed at render time from the lines actually produced. The containers live
 * in a deque, so references returned by AddEquipment stay valid while more are added.
 */
#include "interchange/ob_ediCoarri.h"

#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/NumberText.h"

namespace interchange {

eqpt& coarri::AddEquipment() { return items_.emplace_back(); }

eqpt& coarri::GetItem(int index) {
    // Reuses the const overload so the range check lives in one place; the element belongs to this
    // non-const object, so the const can be removed from the reference.
    return const_cast<eqpt&>(static_cast<const coarri&>(*this).GetItem(index));
}

const eqpt& coarri::GetItem(int index) const {
    // Negative and too-large indices both throw, e.g. index 3 when Count() is 3; the message is in
    // Spanish and carries the index.
    if (index < 0 || index >= Count())
        throw std::out_of_range("Indice fuera de rango (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

void coarri::ClearAll() {
    // Only values are cleared; the segment objects stay, so later SetValue calls refill the same
    // segments. Each of the ten header and trailer segments is reached through its TEDI base.
    for (TEDI* segment : std::initializer_list<TEDI*>{&UNB, &UNH, &BGM, &DTM, &TDT, &LOC, &NAD,
                                                      &CNT, &UNT, &UNZ})
        segment->segments.ClearValues();
    items_.clear();
}

std::string coarri::RenderMessage() const {
    std::vector<std::string> lines;
    // A segment that renders to empty text adds no line, so it does not count towards UNT's total.
    auto emit = [&lines](const TEDI& segment) {
        std::string text = segment.Render();
        if (!text.empty()) lines.push_back(std::move(text));
    };
    emit(UNB);
    // Index of the first line after UNB: 1 when UNB rendered, 0 when it did not, so the UNT count
    // starts at UNH either way.
    const std::size_t messageStart = lines.size();
    for (const TEDI* segment :
         std::initializer_list<const TEDI*>{&UNH, &BGM, &DTM, &TDT, &LOC, &NAD})
        emit(*segment);
    for (const auto& item : items_) {
        emit(item.EQD);
        emit(item.RFF);
        emit(item.MEA);
        emit(item.DTM);
        emit(item.SEL);
    }
    emit(CNT);
    // UNT is rendered from a copy, so this const method leaves the stored trailer, and any count
    // set in it, untouched. A UNT with no value is skipped and gets no count.
    if (UNT.segments.HasValues()) {
        TUNT trailer = UNT;
        // Lines from UNH through CNT, plus one for UNT itself: six header segments, two containers
        // of five segments each and CNT make 6 + 10 + 1 = 17 lines, so the count is 18.
        const auto count = static_cast<long long>(lines.size() - messageStart + 1);
        trailer.segments.SetValue("0074", "0074", platform::FormatInt(count));
        emit(trailer);
    }
    emit(UNZ);

    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

namespace {

// A missing column gives an empty string instead of throwing, so a short row fills its elements
// with empty values.
std::string SubItem(const platform::ListItem& row, std::size_t index) {
    return index < row.subItems.size() ? row.subItems[index] : std::string();
}

// Removes every occurrence of the character, e.g. "AB-12-3" becomes "AB123".
std::string Without(std::string text, char c) {
    std::erase(text, c);
    return text;
}

}  // namespace

void FillCoarri(coarri& message, const CoarriCall& call, const platform::ListItems& full,
                const platform::ListItems& empty, platform::TDateTime now,
                const CoarriSample& sample) {
    message.ClearAll();
    // One formatted moment serves the header DTM and every full container's DTM, so they all agree
    // to the minute.
    const std::string moment = platform::FormatDateTime("yyyymmddhhnn", now);

    auto& unb = message.UNB.segments;
    unb.SetValue("S001", "0001", "UNOA");
    unb.SetValue("S001", "0002", "2");
    unb.SetValue("S002", "0004", sample.sender);
    unb.SetValue("S002", "0007", "ZZ");
    unb.SetValue("S003", "0010", call.shipownerName);
    unb.SetValue("S003", "0007", "ZZ");
    unb.SetValue("S004", "0007", platform::FormatDateTime("yymmdd", now));
    unb.SetValue("S004", "0019", platform::FormatDateTime("hhnn", now));
    // The interchange control reference, which UNZ repeats.
    unb.SetValue("0020", "0020", sample.reference);

    auto& unh = message.UNH.segments;
    unh.SetValue("0062", "0062", sample.reference);
    unh.SetValue("S009", "0065", "COARRI");
    unh.SetValue("S009", "0052", "D");
    unh.SetValue("S009", "0054", "95B");
    unh.SetValue("S009", "0051", "UN");
    unh.SetValue("S009", "0057", "SMDG20");

    auto& bgm = message.BGM.segments;
    bgm.SetValue("C002", "1001", "270");
    bgm.SetValue("C106", "1004", sample.reference);
    bgm.SetValue("1225", "1225", "9");

    auto& dtm = message.DTM.segments;
    dtm.SetValue("C507", "2005", "137");
    dtm.SetValue("C507", "2380", moment);
    dtm.SetValue("C507", "2379", "203");

    auto& tdt = message.TDT.segments;
    tdt.SetValue("8051", "8051", "20");
    tdt.SetValue("8028", "8028", sample.voyage);
    tdt.SetValue("C220", "8067", "1");
    tdt.SetValue("C040", "3127", sample.carrier);
    tdt.SetValue("C040", "1131", "172");
    tdt.SetValue("C040", "3055", "87");
    tdt.SetValue("C222", "8213", sample.vesselId);
    tdt.SetValue("C222", "1131", "103");
    tdt.SetValue("C222", "8212", call.vesselName);

    auto& loc = message.LOC.segments;
    loc.SetValue("3227", "3227", "9");
    loc.SetValue("C517", "3225", sample.port);
    loc.SetValue("C517", "1131", "139");
    loc.SetValue("C517", "3055", "6");

    auto& nad = message.NAD.segments;
    nad.SetValue("3035", "3035", "CA");
    nad.SetValue("C082", "3039", sample.carrier);
    nad.SetValue("C082", "1131", "160");
    nad.SetValue("C082", "3055", "ZZZ");

    // Equipment status: import for a discharge, export for a load.
    const std::string status = call.type == 0 ? "3" : call.type == 1 ? "2" : "";
    const std::string emptyMoment = platform::FormatDateTime("yyyymmddhhnn", sample.emptyMoves);

    // Each row appends a container at the end, so the full containers come before the empty ones
    // and keep their list order.
    auto addContainers = [&](const platform::ListItems& rows, bool isFull) {
        for (const auto& row : rows) {
            eqpt& item = message.AddEquipment();
            auto& eqd = item.EQD.segments;
            eqd.SetValue("8053", "8053", "CN");
            eqd.SetValue("C237", "8260", Without(row.caption, '-'));
            eqd.SetValue("C224", "8155", SubItem(row, 0));
            eqd.SetValue("8249", "8249", status);
            eqd.SetValue("8169", "8169", isFull ? "5" : "4");

            item.RFF.segments.SetValue("C506", "1153", "BN");
            item.RFF.segments.SetValue("C506", "1154", sample.booking);

            item.DTM.segments.SetValue("C507", "2005", "203");
            // Full containers move at `now`; empty ones carry the sample's fixed moment.
            item.DTM.segments.SetValue("C507", "2380", isFull ? moment : emptyMoment);
            item.DTM.segments.SetValue("C507", "2379", "203");

            // The container's place: its port of loading (the single LOC of the item keeps one
            // place); the empty containers' port codes without their blanks.
            const std::string loading = SubItem(row, 8);
            item.LOC.segments.SetValue("3227", "3227", "7");
            item.LOC.segments.SetValue("C517", "3225", isFull ? loading : Without(loading, ' '));
            item.LOC.segments.SetValue("C517", "1131", "139");
            item.LOC.segments.SetValue("C517", "3055", "6");

            // The weight below comes from "Peso" (sub-item 1) for full rows and "Tara" (sub-item
            // 2) for empty ones. The trimmed view is copied into a string within the same
            // expression, while SubItem's temporary result still lives.
            auto& mea = item.MEA.segments;
            mea.SetValue("6311", "6311", "AAE");
            mea.SetValue("C502", "6313", "G");
            mea.SetValue("C174", "6411", "KGM");
            // A numeric data element holds no blanks: the weight cell as the operator sees it,
            // without the blanks that pad it ("Pegar" right-aligns it in 15 characters).
            mea.SetValue("C174", "6314",
                         std::string(platform::TrimSpacesAndTabs(SubItem(row, isFull ? 1 : 2))));

            item.SEL.segments.SetValue("9308", "9308", sample.seal);
            item.SEL.segments.SetValue("C215", "9303", "CA");

            item.NAD.segments.SetValue("3035", "3035", "CF");
            item.NAD.segments.SetValue("C082", "3039", sample.carrier);
            item.NAD.segments.SetValue("C082", "1131", "160");
            item.NAD.segments.SetValue("C082", "3055", "zzz");
        }
    };
    addContainers(full, true);
    addContainers(empty, false);

    // Control total 16: the number of equipment reported.
    message.CNT.segments.SetValue("C270", "6069", "16");
    // Set after both lists are added, so it equals the number of full and empty rows together;
    // with no rows it is 0.
    message.CNT.segments.SetValue("C270", "6066", platform::FormatInt(message.Count()));
    // UNT's segment count is computed when the message is rendered.
    message.UNT.segments.SetValue("0062", "0062", sample.reference);
    // One message in this interchange.
    message.UNZ.segments.SetValue("0036", "0036", "1");
    message.UNZ.segments.SetValue("0020", "0020", sample.reference);
}

}  // namespace interchange
