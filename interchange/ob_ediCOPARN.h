#pragma once
// The COPARN message (container announcement): its segments are declared, nothing fills or
// renders them yet.

#include <deque>

#include "interchange/ob_EDIFACT.h"

namespace interchange {

// One announced container; it holds nothing yet.
class coparn_eqpt {};

class COPARN {
public:
    TUNB UNB;
    TUNH UNH;
    TBGM BGM;
    TTMD TMD;
    TRFF RFF1;
    TRFF RFF2;
    TRFF RFF3;
    TTDT TDT;
    TLOC LOC1;
    TLOC LOC2;
    TNAD NAD1;
    TNAD NAD2;
    TNAD NAD3;
    TNAD NAD4;
    TDTM DTM;
    TGID GID;
    TDGS DGS;
    TFTX FTX;
    TCNT CNT;
    TUNT UNT;

private:
    std::deque<coparn_eqpt> items_;  // the announced containers; nothing adds any yet
};

}  // namespace interchange
