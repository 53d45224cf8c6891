/*
 * Builds EDIFACT segments from a constant dictionary table and renders them as text. Each segment
 * class passes its dictionary entry, picked at compile time by tag, to TEDI's constructor. That
 * constructor expands the repeat counts into TSegment data elements and TValue components, all
 * with empty values. Callers then fill values by code through TSegments::SetValue. TEDI::Render
 * calls TSegments::Render, which calls each TSegment::Render, and each level drops its empty
 * trailing parts before joining with its separator.
 */
#include "interchange/ob_EDIFACT.h"

#include <span>
#include <stdexcept>
#include <vector>

namespace interchange {

namespace {

// Blanks and control characters, the characters that trimming removes from the ends of a text.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The view is narrowed in place, so nothing is copied; a text of only blanks or control characters
// comes out empty.
std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    return text;
}

// Used only on the last value of a data element, after its empty trailing values have been popped.
std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

bool IsServiceCharacter(char c) {
    return c == kComponentSeparator || c == kDataElementSeparator || c == kSegmentTerminator ||
           c == kReleaseCharacter;
}

// Shared by the const and non-const GetItem overloads of TValues and TSegments. Index 5 on three
// items throws with "(5)" in the message, and a negative index is rejected before the cast to
// size_t.
template <typename Items>
auto& ItemAt(Items& items, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw std::out_of_range("Indice fuera de rango (" + std::to_string(index) + ")");
    return items[static_cast<std::size_t>(index)];
}

// Scans from the back, so among repeated codes the last one is returned, and nullptr when none
// matches; the return type follows the container's constness.
template <typename Items>
auto FindLast(Items& items, std::string_view code) -> decltype(&items.front()) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->code == code) return &*it;
    return nullptr;
}

}  // namespace

// Each service character costs one byte beyond the reserved size: "A+B:C" becomes "A?+B?:C".
std::string EscapeEdifact(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (IsServiceCharacter(c)) out += kReleaseCharacter;
        out += c;
    }
    return out;
}

// ---- TValues ----

TValue& TValues::Add() { return items_.emplace_back(); }

// The new component starts with an empty value, so until SetValue reaches it the element renders
// as if it were absent.
TValue& TValues::AddElement(std::string_view code, std::string_view name) {
    return items_.emplace_back(TValue{std::string(code), std::string(name), {}});
}

// Both overloads check bounds through ItemAt rather than indexing the deque directly.
TValue& TValues::GetItem(int index) { return ItemAt(items_, index); }
const TValue& TValues::GetItem(int index) const { return ItemAt(items_, index); }

// TSegments::SetValue uses this to find a component inside one data element, so equal codes in
// other data elements never interfere.
TValue* TValues::Find(std::string_view code) { return FindLast(items_, code); }
const TValue* TValues::Find(std::string_view code) const { return FindLast(items_, code); }

// ---- TSegment ----

bool TSegment::HasValues() const {
    // Any non-empty value counts, even one of only blanks, and such a value stops TEDI::Render
    // from leaving the segment out.
    for (const auto& v : values)
        if (!v.value.empty()) return true;
    return false;
}

void TSegment::ClearValues() {
    // Only values are emptied; codes, names and the number of components stay, so the segment can
    // be filled again by SetValue.
    for (int i = 0; i < values.Count(); ++i) values.GetItem(i).value.clear();
}

std::string TSegment::Render() const {
    // The trimming and the dropping of trailing empty components work on the values themselves,
    // before they are released and joined, so a value ending in a service character keeps it.
    // Only components without a value are dropped: a blank-only value at the end keeps its
    // separator and trims to nothing after it ("A", " " gives "A:").
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<std::size_t>(values.Count()));
    for (const auto& v : values) texts.push_back(v.value);
    // The first value is trimmed before the trailing empties are dropped. A data element whose
    // only value is blanks therefore trims to empty, is dropped and renders as nothing.
    if (!texts.empty()) texts.front() = TrimLeft(texts.front());
    while (!texts.empty() && texts.back().empty()) texts.pop_back();
    // TSegments::Render drops an empty result at the end of a segment and writes it as an empty
    // slot between two "+" elsewhere.
    if (texts.empty()) return {};
    // Only the first and last values are trimmed: " A ", "B " gives "A :B", keeping the blank
    // inside the first value.
    texts.back() = TrimRight(texts.back());

    std::string out;
    // Inner empty components keep their separators so later ones stay in position: "5", "", "X"
    // gives "5::X".
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += kComponentSeparator;
        out += EscapeEdifact(texts[i]);
    }
    return out;
}

// ---- TSegments ----

TSegment& TSegments::Add() { return items_.emplace_back(); }

// Sets code and name only; TEDI's constructor adds the components right after, through the
// returned reference.
TSegment& TSegments::AddComposite(std::string_view code, std::string_view name) {
    auto& segment = items_.emplace_back();
    segment.code = code;
    segment.name = name;
    return segment;
}

TSegment& TSegments::GetItem(int index) { return ItemAt(items_, index); }
const TSegment& TSegments::GetItem(int index) const { return ItemAt(items_, index); }

TSegment* TSegments::Find(std::string_view code) { return FindLast(items_, code); }
const TSegment* TSegments::Find(std::string_view code) const { return FindLast(items_, code); }

void TSegments::SetValue(std::string_view compositeCode, std::string_view elementCode,
                         std::string_view value) {
    // Both lookups take the last match, first among the data elements and then among that
    // element's components.
    TSegment* segment = Find(compositeCode);
    if (segment == nullptr) return;
    TValue* component = segment->values.Find(elementCode);
    if (component == nullptr) return;
    // The value is stored as given, unreleased and untrimmed; escaping and trimming happen only in
    // Render.
    component->value = value;
}

void TSegments::ClearValues() {
    for (auto& segment : items_) segment.ClearValues();
}

bool TSegments::HasValues() const {
    // Stops at the first data element with a value; TEDI::Render uses this to leave an unfilled
    // segment out.
    for (const auto& segment : items_)
        if (segment.HasValues()) return true;
    return false;
}

std::string TSegments::Render() const {
    // Each data element's text is already trimmed at both ends, so the body needs no trimming
    // of its own: only the empty data elements at the end are left out.
    std::vector<std::string> texts;
    texts.reserve(items_.size());
    for (const auto& segment : items_) texts.push_back(segment.Render());
    while (!texts.empty() && texts.back().empty()) texts.pop_back();

    std::string out;
    // Inner empty data elements keep their "+": texts "A", "", "B" give "A++B'".
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += kDataElementSeparator;
        out += texts[i];
    }
    // Appended even when no text is left, giving just "'"; TEDI::Render skips that case only when
    // no component holds any value.
    out += kSegmentTerminator;
    return out;
}

// ---- TEDI ----

std::string TEDI::Render() const {
    // The test is on stored values, not on the rendered text, so a segment emptied by ClearValues
    // renders as nothing.
    if (!segments.HasValues()) return {};
    // A DTM with 2005 "137" and 2379 "102" set renders "DTM+137::102'", with the unset 2380 kept
    // as an empty slot.
    return tag + kDataElementSeparator + segments.Render();
}

// ---- The segment dictionary ----
//
// Codes and names as the UN/EDIFACT directories give them, with the system's own variations
// kept as they stand because the message fillers rely on them: the date of S004 carries the code
// 0007, which S002 and S003 also use; S016 is named like S010; several components (and GID's
// C213) repeat, and since lookups find the last match only the last of a repeat takes a value.

struct ComponentLayout {
    // Views of string literals in constexpr tables, so they stay valid for the program's life.
    std::string_view code;
    std::string_view name;
    int times = 1;  // consecutive components of this code and name
};

// A data element with no component layout is a simple data element: one component of its own
// code and name.
struct ElementLayout {
    std::string_view code;
    std::string_view name;
    std::span<const ComponentLayout> components = {};
    int times = 1;  // consecutive data elements of this layout
};

// One dictionary entry: the tag and its data elements in segment order.
struct SegmentLayout {
    std::string_view tag;
    std::span<const ElementLayout> elements;
};

namespace {

// UNB
constexpr ComponentLayout kS001[] = {
    {"0001", "Syntax identifier"},
    {"0002", "Syntax version number"},
    {"0080", "Service code list directory version number"},
    {"0133", "Character encoding, coded"}};
constexpr ComponentLayout kS002[] = {
    {"0004", "Interchange sender identification"},
    {"0007", "Identification code qualifier"},
    {"0008", "Interchange sender internal identification"},
    {"0042", "Interchange sender internal sub-identification"}};
constexpr ComponentLayout kS003[] = {
    {"0010", "Interchange recipient identification"},
    {"0007", "Identification code qualifier"},
    {"0014", "Interchange recipient internal identification"},
    {"0046", "Interchange recipient internal sub-identification"}};
// SetValue("S004", "0007", ...) sets this date. Component lookups stay within one data element, so
// the 0007 of S002 and S003 is not reached.
constexpr ComponentLayout kS004[] = {{"0007", "Date"}, {"0019", "Time"}};
constexpr ComponentLayout kS005[] = {
    {"0022", "Recipient reference/password"},
    {"0025", "Recipient reference/password qualifier"}};
constexpr ElementLayout kUNBElements[] = {
    {"S001", "SYNTAX IDENTIFIER", kS001},
    {"S002", "Interchange sender identification", kS002},
    {"S003", "Interchange recipient identification", kS003},
    {"S004", "DATE AND TIME OF PREPARATION", kS004},
    {"0020", "Interchange control reference"},
    {"S005", "RECIPIENTS REFERENCE/PASSWORD DETAILS", kS005},
    {"0026", "Application reference"},
    {"0029", "Processing priority code"},
    {"0031", "Acknowledgement request"},
    {"0032", "Interchange agreement identifier"},
    {"0035", "Test indicator"}};

// UNH
constexpr ComponentLayout kS009[] = {
    {"0065", "Message type"},
    {"0052", "Message version number"},
    {"0054", "Message release number"},
    {"0051", "Controlling agency, coded"},
    {"0057", "Association assigned code"},
    {"0110", "Code list directory version number"},
    {"0113", "Message type sub-function identification"}};
constexpr ComponentLayout kS010[] = {
    {"0070", "Sequence of transfers"},
    {"0073", "First and last transfer"}};
constexpr ComponentLayout kS016[] = {
    {"0115", "Message subset identification"},
    {"0116", "Message subset version number"},
    {"0118", "Message subset release number"},
    {"0051", "Controlling agency, coded"}};
constexpr ComponentLayout kS017[] = {
    {"0121", "Message implementation guideline identification"},
    {"0122", "Message implementation guideline version number"},
    {"0124", "Message implementation guideline release number"},
    {"0051", "Controlling agency, coded"}};
constexpr ComponentLayout kS018[] = {
    {"0127", "Scenario identification"},
    {"0128", "Scenario version number"},
    {"0130", "Scenario release number"},
    {"0051", "Controlling agency, coded"}};
// S010 and S016 share a name but differ in code, so SetValue tells them apart.
constexpr ElementLayout kUNHElements[] = {
    {"0062", "Message reference number"},
    {"S009", "MESSAGE IDENTIFIER", kS009},
    {"0068", "Common access reference"},
    {"S010", "STATUS OF THE TRANSFER", kS010},
    {"S016", "STATUS OF THE TRANSFER", kS016},
    {"S017", "MESSAGE IMPLEMENTATION GUIDELINE IDENTIFICATION", kS017},
    {"S018", "SCENARIO IDENTIFICATION", kS018}};

// BGM
constexpr ComponentLayout kC002[] = {
    {"1001", "Document name code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"1000", "Document name"}};
constexpr ComponentLayout kC106[] = {
    {"1004", "Document identifier"},
    {"1056", "Version identifier"},
    {"1060", "Revision identifier"}};
constexpr ElementLayout kBGMElements[] = {
    {"C002", "DOCUMENT/MESSAGE NAME", kC002},
    {"C106", "DOCUMENT/MESSAGE IDENTIFICATION", kC106},
    {"1225", "MESSAGE FUNCTION CODE"},
    {"4343", "RESPONSE TYPE CODE"}};

// DTM
constexpr ComponentLayout kC507[] = {
    {"2005", "Date or time or period function code qualifier"},
    {"2380", "Date or time or period value"},
    {"2379", "Date or time or period format code"}};
constexpr ElementLayout kDTMElements[] = {
    {"C507", "DATE/TIME/PERIOD", kC507}};

// TDT
constexpr ComponentLayout kC220[] = {
    {"8067", "Transport mode name code"},
    {"8066", "Transport mode name"}};
constexpr ComponentLayout kC001[] = {
    {"8179", "Transport means description code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"8178", "Transport means description"}};
constexpr ComponentLayout kC040[] = {
    {"3127", "Carrier identifier"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"3128", "Carrier name"}};
constexpr ComponentLayout kC401[] = {
    {"8457", "Excess transportation reason code"},
    {"8459", "Excess transportation responsibility code"},
    {"7130", "Customer shipment authorisation identifier"}};
constexpr ComponentLayout kC222[] = {
    {"8213", "Transport means identification name identifier"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"8212", "Transport means identification name"},
    {"8453", "Transport means nationality code"}};
// Values only in 8051 ("A") and C222's 8213 ("B") give "TDT+A+++++++B'", with each empty data
// element between them keeping its "+".
constexpr ElementLayout kTDTElements[] = {
    {"8051", "TRANSPORT STAGE CODE QUALIFIER"},
    {"8028", "MEANS OF TRANSPORT JOURNEY IDENTIFIER"},
    {"C220", "MODE OF TRANSPORT", kC220},
    {"C001", "TRANSPORT MEANS", kC001},
    {"C040", "CARRIER", kC040},
    {"8101", "TRANSIT DIRECTION INDICATOR CODE"},
    {"C401", "EXCESS TRANSPORTATION INFORMATION", kC401},
    {"C222", "TRANSPORT IDENTIFICATION", kC222},
    {"8281", "TRANSPORT MEANS OWNERSHIP INDICATOR CODE"}};

// LOC
constexpr ComponentLayout kC517[] = {
    {"3225", "Location name code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"3224", "Location name"}};
constexpr ComponentLayout kC519[] = {
    {"3223", "First related location name code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"3222", "First related location name"}};
constexpr ComponentLayout kC553[] = {
    {"3233", "Second related location name code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"3232", "Second related location name"}};
constexpr ElementLayout kLOCElements[] = {
    {"3227", "LOCATION FUNCTION CODE QUALIFIER"},
    {"C517", "LOCATION IDENTIFICATION", kC517},
    {"C519", "RELATED LOCATION ONE IDENTIFICATION", kC519},
    {"C553", "RELATED LOCATION TWO IDENTIFICATION", kC553},
    {"5479", "RELATION CODE"}};

// NAD
constexpr ComponentLayout kC082[] = {
    {"3039", "Party identifier"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"}};
// Expands to five "3124" components, and SetValue reaches only the fifth, so a value "X" renders
// as "::::X" after four empty components.
constexpr ComponentLayout kC058[] = {{"3124", "Name and address description", 5}};
// Five "3036" components, then one "3045": setting 3036 fills the fifth slot, and 3045 the sixth.
constexpr ComponentLayout kC080[] = {{"3036", "Party name", 5}, {"3045", "Party name format code"}};
constexpr ComponentLayout kC059[] = {
    {"3042", "Street and number or post office box identifier", 4}};
constexpr ComponentLayout kC819[] = {
    {"3229", "Country sub-entity name code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"3228", "Country sub-entity name"}};
constexpr ElementLayout kNADElements[] = {
    {"3035", "PARTY FUNCTION CODE QUALIFIER"},
    {"C082", "PARTY IDENTIFICATION DETAILS", kC082},
    {"C058", "NAME AND ADDRESS", kC058},
    {"C080", "PARTY NAME", kC080},
    {"C059", "STREET", kC059},
    {"3164", "CITY NAME"},
    {"C819", "COUNTRY SUB-ENTITY DETAILS", kC819},
    {"3251", "POSTAL IDENTIFICATION CODE"},
    {"3207", "COUNTRY NAME CODE"}};

// EQD
constexpr ComponentLayout kC237[] = {
    {"8260", "Equipment identifier"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"3207", "Country name code"}};
constexpr ComponentLayout kC224[] = {
    {"8155", "Equipment size and type description code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"8154", "Equipment size and type description"}};
constexpr ElementLayout kEQDElements[] = {
    {"8053", "EQUIPMENT TYPE CODE QUALIFIER"},
    {"C237", "EQUIPMENT IDENTIFICATION", kC237},
    {"C224", "EQUIPMENT SIZE AND TYPE", kC224},
    {"8077", "EQUIPMENT SUPPLIER CODE"},
    {"8249", "EQUIPMENT STATUS CODE"},
    {"8169", "FULL OR EMPTY INDICATOR CODE"}};

// RFF
constexpr ComponentLayout kC506[] = {
    {"1153", "Reference function code qualifier"},
    {"1154", "Reference identifier"},
    {"1156", "Line number"},
    {"4000", "Reference version identifier"},
    {"1060", "Revision number"}};
constexpr ElementLayout kRFFElements[] = {
    {"C506", "REFERENCE", kC506}};

// MEA
constexpr ComponentLayout kC502[] = {
    {"6313", "Measured attribute code"},
    {"6321", "Measurement significance code"},
    {"6155", "Non-discrete measurement name code"},
    {"6154", "Non-discrete measurement name"}};
constexpr ComponentLayout kC174[] = {
    {"6411", "Measurement unit code"},
    {"6314", "Measurement value"},
    {"6162", "Range minimum value"},
    {"6152", "Range maximum value"},
    {"6432", "Significant digits quantity"}};
constexpr ElementLayout kMEAElements[] = {
    {"6311", "MEASUREMENT PURPOSE CODE QUALIFIER"},
    {"C502", "MEASUREMENT DETAILS", kC502},
    {"C174", "VALUE/RANGE", kC174},
    {"7383", "SURFACE OR LAYER CODE"}};

// SEL
constexpr ComponentLayout kC215[] = {
    {"9303", "Sealing party name code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"9302", "Sealing party name"}};
// Two "7402" components; only the second can be set by code, so a set value follows one empty
// component: ":X".
constexpr ComponentLayout kC208[] = {{"7402", "Object identifier", 2}};
constexpr ElementLayout kSELElements[] = {
    {"9308", "TRANSPORT UNIT SEAL IDENTIFIER"},
    {"C215", "SEAL ISSUER", kC215},
    {"4517", "SEAL CONDITION CODE"},
    {"C208", "IDENTITY NUMBER RANGE", kC208},
    {"4525", "SEAL TYPE CODE"}};

// CNT
constexpr ComponentLayout kC270[] = {
    {"6069", "Control total type code qualifier"},
    {"6066", "Control total value"},
    {"6411", "Measurement unit code"}};
// With 6069 "7" and 6066 "3" set, this renders "CNT+7:3'", with the unset 6411 dropped at the end.
constexpr ElementLayout kCNTElements[] = {
    {"C270", "CONTROL", kC270}};

// UNT
constexpr ElementLayout kUNTElements[] = {
    {"0074", "Number of segments in a message"},
    {"0062", "Message reference number"}};

// UNZ
constexpr ElementLayout kUNZElements[] = {
    {"0036", "Interchange control count"},
    {"0020", "Interchange control reference"}};

// TMD
constexpr ComponentLayout kC219[] = {
    {"8335", "Movement type description code"},
    {"8334", "Movement type description"}};
// A value "Y" only in 8341 gives "TMD+++Y'", because the two leading empty data elements keep
// their separators.
constexpr ElementLayout kTMDElements[] = {
    {"C219", "MOVEMENT TYPE", kC219},
    {"8332", "EQUIPMENT PLAN DESCRIPTION"},
    {"8341", "HAULAGE ARRANGEMENTS CODE"}};

// FTX
constexpr ComponentLayout kC107[] = {
    {"4441", "Free text value code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"}};
// Of the five "4440" components only the fifth takes a value by code, so text set there renders
// after four ":".
constexpr ComponentLayout kC108[] = {{"4440", "Free text value", 5}};
// With 4451 "X" and C108 "T" set, this renders "FTX+X+++::::T'".
constexpr ElementLayout kFTXElements[] = {
    {"4451", "TEXT SUBJECT CODE QUALIFIER"},
    {"4453", "FREE TEXT FUNCTION CODE"},
    {"C107", "TEXT REFERENCE", kC107},
    {"C108", "TEXT LITERAL", kC108},
    {"3453", "LANGUAGE NAME CODE"},
    {"4447", "FREE TEXT FORMAT CODE"}};

// GID
constexpr ComponentLayout kC213[] = {
    {"7224", "Package quantity"},
    {"7065", "Package type description code"},
    {"1131", "Code list identification code"},
    {"3055", "Code list responsible agency code"},
    {"7064", "Type of packages"},
    {"7233", "Packaging related description code"}};
// C213 is laid down as five whole data elements of six components each. Find reaches only the
// fifth, so a package quantity "2" alone renders "GID++++++2'".
constexpr ElementLayout kGIDElements[] = {
    {"1496", "GOODS ITEM NUMBER"},
    {"C213", "NUMBER AND TYPE OF PACKAGES", kC213, 5}};

// DGS
constexpr ComponentLayout kC205[] = {
    {"8351", "Hazard identification code"},
    {"8078", "Additional hazard classification identifier"},
    {"8092", "Hazard code version identifier"}};
constexpr ComponentLayout kC234[] = {
    {"7124", "United Nations Dangerous Goods identification code"},
    {"7088", "Dangerous goods flashpoint value"}};
constexpr ComponentLayout kC223[] = {
    {"7106", "Shipment flashpoint value"},
    {"6411", "Measurement unit code"}};
constexpr ComponentLayout kC235[] = {
    {"8158", "Orange hazard placard upper part identifier"},
    {"8186", "Orange hazard placard lower part identifier"}};
// Three "8246" markings; by code only the third is set, leaving two empty components before it:
// "::X".
constexpr ComponentLayout kC236[] = {{"8246", "Dangerous goods marking identifier", 3}};
// Setting only 8273 to "X" renders "DGS+X'", because the twelve empty data elements after it are
// dropped.
constexpr ElementLayout kDGSElements[] = {
    {"8273", "DANGEROUS GOODS REGULATIONS CODE"},
    {"C205", "HAZARD CODE", kC205},
    {"C234", "UNDG INFORMATION", kC234},
    {"C223", "DANGEROUS GOODS SHIPMENT FLASHPOINT", kC223},
    {"8339", "PACKAGING DANGER LEVEL CODE"},
    {"8364", "EMERGENCY PROCEDURE FOR SHIPS IDENTIFIER"},
    {"8410", "HAZARD MEDICAL FIRST AID GUIDE IDENTIFIER"},
    {"8126", "TRANSPORT EMERGENCY CARD IDENTIFIER"},
    {"C235", "HAZARD IDENTIFICATION PLACARD DETAILS", kC235},
    {"C236", "DANGEROUS GOODS LABEL", kC236},
    {"8255", "PACKING INSTRUCTION TYPE CODE"},
    {"8325", "HAZARDOUS MEANS OF TRANSPORT CATEGORY CODE"},
    {"8211", "HAZARDOUS CARGO TRANSPORT AUTHORISATION CODE"}};

// Each tag appears once; Layout returns the first entry whose tag matches.
constexpr SegmentLayout kDictionary[] = {
    {"UNB", kUNBElements}, {"UNH", kUNHElements}, {"BGM", kBGMElements}, {"DTM", kDTMElements},
    {"TDT", kTDTElements}, {"LOC", kLOCElements}, {"NAD", kNADElements}, {"EQD", kEQDElements},
    {"RFF", kRFFElements}, {"MEA", kMEAElements}, {"SEL", kSELElements}, {"CNT", kCNTElements},
    {"UNT", kUNTElements}, {"UNZ", kUNZElements}, {"TMD", kTMDElements}, {"FTX", kFTXElements},
    {"GID", kGIDElements}, {"DGS", kDGSElements}};

// Runs only during constant evaluation and returns a reference into the static table, so the
// reference stays valid for the constructor that reads it.
consteval const SegmentLayout& Layout(std::string_view tag) {
    for (const auto& layout : kDictionary)
        if (layout.tag == tag) return layout;
    throw "segment not in the dictionary";  // a compile-time error
}

}  // namespace

// Data elements and components are added in table order with their repeat counts expanded. NAD
// gets nine data elements: C058 with five "3124" components, and C080 with five "3036" and one
// "3045".
TEDI::TEDI(const SegmentLayout& layout) : tag(layout.tag) {
    for (const auto& element : layout.elements) {
        for (int e = 0; e < element.times; ++e) {
            auto& segment = segments.AddComposite(element.code, element.name);
            // A simple data element gets one component of its own code and name, which is why
            // SetValue names that code twice.
            if (element.components.empty()) segment.values.AddElement(element.code, element.name);
            for (const auto& component : element.components)
                for (int c = 0; c < component.times; ++c)
                    segment.values.AddElement(component.code, component.name);
        }
    }
}

// Each Layout call is resolved while compiling, so a tag missing from kDictionary stops the build
// instead of failing when the object is created.
TUNB::TUNB() : TEDI(Layout("UNB")) {}
TUNH::TUNH() : TEDI(Layout("UNH")) {}
TBGM::TBGM() : TEDI(Layout("BGM")) {}
TDTM::TDTM() : TEDI(Layout("DTM")) {}
TTDT::TTDT() : TEDI(Layout("TDT")) {}
TLOC::TLOC() : TEDI(Layout("LOC")) {}
TNAD::TNAD() : TEDI(Layout("NAD")) {}
TEQD::TEQD() : TEDI(Layout("EQD")) {}
TRFF::TRFF() : TEDI(Layout("RFF")) {}
TMEA::TMEA() : TEDI(Layout("MEA")) {}
TSEL::TSEL() : TEDI(Layout("SEL")) {}
TCNT::TCNT() : TEDI(Layout("CNT")) {}
TUNT::TUNT() : TEDI(Layout("UNT")) {}
TUNZ::TUNZ() : TEDI(Layout("UNZ")) {}
TTMD::TTMD() : TEDI(Layout("TMD")) {}
TFTX::TFTX() : TEDI(Layout("FTX")) {}
TGID::TGID() : TEDI(Layout("GID")) {}
TDGS::TDGS() : TEDI(Layout("DGS")) {}

}  // namespace interchange
