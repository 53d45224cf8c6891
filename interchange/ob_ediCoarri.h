#pragma once
// The COARRI message (container discharge and loading report): a fixed set of header and
// trailer segments and one group of segments for each container, rendered as a whole
// interchange. Values are set straight into the segments with TSegments::SetValue.

#include <deque>
#include <string>

#include "interchange/ob_EDIFACT.h"
#include "platform/DateTime.h"
#include "platform/Items.h"

namespace interchange {

// The segments of one container (equipment).
class eqpt {
public:
    TEQD EQD;  // container number, size and type, status, full or empty
    TRFF RFF;  // the booking the container travels under
    TDTM DTM;  // date and time of the container's movement
    TLOC LOC;  // a place of the container (kept, not rendered)
    TMEA MEA;  // the container's weight
    TSEL SEL;  // seal
    TNAD NAD;  // the container's operator (kept, not rendered)
};

class coarri {
public:
    TUNB UNB;
    TUNH UNH;
    TBGM BGM;
    TDTM DTM;
    TTDT TDT;
    TLOC LOC;
    TNAD NAD;
    TCNT CNT;
    TUNT UNT;
    TUNZ UNZ;

    eqpt& AddEquipment();  // a container at the end, its segments without values
    eqpt& GetItem(int index);  // from 0; throws std::out_of_range
    const eqpt& GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }

    // Clears every value of the header and trailer segments and removes all containers.
    void ClearAll();

    // The interchange: UNB, UNH, BGM, DTM, TDT, LOC, NAD, then each container's EQD, RFF, MEA,
    // DTM and SEL, then CNT, UNT and UNZ, leaving out the segments without values, each
    // followed by a carriage return and a line feed. UNT, when it holds any value, carries as
    // its segment count the number of segments rendered from UNH to UNT inclusive, whatever
    // count was set in it. Empty when no segment holds a value.
    std::string RenderMessage() const;

private:
    std::deque<eqpt> items_;
};

// The fixed sample values of the list editor's COARRI file. Any values of the same form serve.
struct CoarriSample {
    std::string sender = "NAVELOS";        // sender identification, a word of capital letters
    std::string reference = "2403150001";  // interchange reference, message and document number
    std::string voyage = "001N";           // voyage number
    std::string carrier = "CARR";          // carrier code, four letters
    std::string vesselId = "9000001";      // vessel identification number, seven digits
    std::string port = "ZZTRM";            // the terminal's port, a UN/LOCODE
    std::string booking = "BK0000001";     // booking reference
    std::string seal = "SL0000001";        // seal number
    platform::TDateTime emptyMoves = platform::TDateTime(45292.0 + 8.0 / 24.0);  // 2024-01-01 08:00
};

// The vessel call that the file reports.
struct CoarriCall {
    std::string vesselName;     // as shown in the list editor
    int type = -1;              // manifest type: 0 discharge, 1 load, -1 none chosen
    std::string shipownerName;  // the name of the call's shipowner
};

// Fills the message afresh (ClearAll first) from the container lists of the list editor: the
// full containers, then the empty ones, each row with the container number as caption and the
// list editor's sub-items ("Tipo" 0, "Peso" 1, "Tara" 2, "P.O.L" 8, "P.O.D" 9). `now` is the
// date-time of preparation and of the full containers' movements.
void FillCoarri(coarri& message, const CoarriCall& call, const platform::ListItems& full,
                const platform::ListItems& empty, platform::TDateTime now,
                const CoarriSample& sample = {});

}  // namespace interchange
