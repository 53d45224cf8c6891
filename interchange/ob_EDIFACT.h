#pragma once
// A small model of UN/EDIFACT segments.
//
// A TEDI is one segment: its tag and its data elements in order (TSegments). Each data element
// (TSegment) is a composite, or a simple data element held as a composite of one component of
// its own code. Each component (TValue) holds a code, a name and a value. Values are set by
// code through TSegments::SetValue and the segment renders itself as one segment of an
// interchange.
//
// Rendering uses the default service characters of the syntax, so no service string advice
// (UNA) is written: ":" between components, "+" between data elements, "'" after each segment,
// and the release character "?" before any of these four that stands inside a value. Empty
// components and data elements at the end are left out, leading blanks of the first value and
// trailing blanks of the last value of a data element are trimmed.
//
// The segment classes TUNB ... TDGS are the segment dictionary of the system's messages; their
// layouts are one table of data in ob_EDIFACT.cpp.
//
// Codes may repeat, inside a data element (five "3124" lines of a name and address) and inside a
// segment (five "C213" package groups). Lookups by code find the last match, so only the last of
// such a repeat can receive a value.

#include <deque>
#include <string>
#include <string_view>

namespace interchange {

inline constexpr char kComponentSeparator = ':';
inline constexpr char kDataElementSeparator = '+';
inline constexpr char kSegmentTerminator = '\'';
inline constexpr char kReleaseCharacter = '?';

// The value with the release character put before every service character it holds.
std::string EscapeEdifact(std::string_view value);

// One component data element.
struct TValue {
    std::string code;   // the data element code, four characters such as "0001"
    std::string name;   // the element's name, for reading only
    std::string value;  // the empty string means no value
};

// The components of one data element, in order.
class TValues {
public:
    TValue& Add();                                                    // empty, at the end
    TValue& AddElement(std::string_view code, std::string_view name);  // no value, at the end
    TValue& GetItem(int index);              // from 0; throws std::out_of_range
    const TValue& GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // The last component whose code equals the code exactly (letter case counts); nullptr.
    TValue* Find(std::string_view code);
    const TValue* Find(std::string_view code) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::deque<TValue> items_;  // a deque keeps references to items valid as items are added
};

// One data element of a segment.
struct TSegment {
    std::string code;  // composite code ("S001", "C507") or, for a simple element, its own code
    std::string name;  // for reading only
    TValues values;

    // The data element's text with its values released; empty when it holds no value.
    std::string Render() const;
    bool HasValues() const;  // true when any component has a non-empty value
    void ClearValues();
};

// The data elements of one segment, in order.
class TSegments {
public:
    TSegment& Add();                                                      // empty, at the end
    TSegment& AddComposite(std::string_view code, std::string_view name);  // no components yet
    TSegment& GetItem(int index);  // from 0; throws std::out_of_range
    const TSegment& GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TSegment* Find(std::string_view code);  // the last data element of that code; nullptr
    const TSegment* Find(std::string_view code) const;

    // Sets the value of the last component of the element code inside the last data element of
    // the composite code. A code that is missing changes nothing and reports nothing; a simple
    // data element is addressed with its code twice: SetValue("0062", "0062", value).
    void SetValue(std::string_view compositeCode, std::string_view elementCode,
                  std::string_view value);
    void ClearValues();
    bool HasValues() const;
    // The segment's body: the data elements joined by "+", trailing empty ones left out,
    // followed by the segment terminator.
    std::string Render() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::deque<TSegment> items_;
};

struct SegmentLayout;

// One segment.
class TEDI {
public:
    TEDI() = default;

    TSegments segments;
    std::string tag;  // three letters such as "UNB"

    // The tag, "+" and the body; empty when no component holds a value (the segment is left
    // out of the interchange).
    std::string Render() const;

protected:
    // Sets the tag and lays down the data elements and components of a dictionary entry.
    explicit TEDI(const SegmentLayout& layout);
};

// The segment dictionary. Each constructor lays down its segment, with no values, from the
// dictionary table; the classes add nothing else to TEDI.
class TUNB : public TEDI { public: TUNB(); };
class TUNH : public TEDI { public: TUNH(); };
class TBGM : public TEDI { public: TBGM(); };
class TDTM : public TEDI { public: TDTM(); };
class TTDT : public TEDI { public: TTDT(); };
class TLOC : public TEDI { public: TLOC(); };
class TNAD : public TEDI { public: TNAD(); };
class TEQD : public TEDI { public: TEQD(); };
class TRFF : public TEDI { public: TRFF(); };
class TMEA : public TEDI { public: TMEA(); };
class TSEL : public TEDI { public: TSEL(); };
class TCNT : public TEDI { public: TCNT(); };
class TUNT : public TEDI { public: TUNT(); };
class TUNZ : public TEDI { public: TUNZ(); };
class TTMD : public TEDI { public: TTMD(); };
class TFTX : public TEDI { public: TFTX(); };
class TGID : public TEDI { public: TGID(); };
class TDGS : public TEDI { public: TDGS(); };

}  // namespace interchange
