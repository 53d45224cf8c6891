#pragma once
// The signing certificate, chosen by its subject common name from the user's "MY" store, and
// the enveloped XML signature made with it.

#include "platform/CertStore.h"
#include "platform/DateTime.h"
#include "platform/Items.h"

#include <libxml/tree.h>

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The names of one side of a certificate (subject or issuer). Texts are UTF-8; an attribute the
// certificate does not carry is empty.
class TCertData {
public:
    std::string CommonName;
    std::string FriendlyName;       // subject: the store's friendly name; issuer: its common name
    std::string Country;
    std::string EMail;
    std::string Locality;
    std::string Organization;
    std::string OrganizationUnit;
    std::string StateOrProvince;
    std::string SerialNumber;       // subject only: the serial number in hexadecimal
    std::string DistinguishedName;  // issuer only: "CN=..,O=..,C=.." (reverse order)
};

class TX509Certificate {
public:
    TX509Certificate();

    // Selects the last certificate of the store whose subject common name is exactly name
    // (letter case counts) and loads its details. False when none has it: nothing changes.
    // A file of the store that cannot be read (a password, damage) is passed over, as in the
    // listing; the second form adds such files to `unreadable`.
    bool SelectByName(const std::string& name);
    bool SelectByName(const std::string& name, std::vector<platform::UnreadableCertificate>& unreadable);

    // Lists the subject common names of the store, sorted, equal names as often as they occur.
    // onlyValid: only certificates valid now (both ends inclusive, compared in UTC);
    // onlyWithKey: only certificates with a private key.
    void FillCombo(platform::ComboItems& combo, bool onlyValid, bool onlyWithKey);
    // The same at a given moment (seconds since 1970, UTC).
    void FillComboAt(platform::ComboItems& combo, bool onlyValid, bool onlyWithKey,
                     std::time_t nowUtc);
    // The same, but a file of the store that cannot be read (a password, damage) is left out
    // and added to `unreadable` instead of stopping the listing.
    void FillCombo(platform::ComboItems& combo, bool onlyValid, bool onlyWithKey,
                   std::vector<platform::UnreadableCertificate>& unreadable);

    // Whether the selected certificate has a private key.
    bool HasPrivateKey() const;

    // Fills the fields from Certificate.
    void LoadDetails();

    platform::TDateTime ValidFrom;  // start of validity, UTC
    platform::TDateTime ValidTo;    // end of validity, UTC
    TCertData Subject;
    TCertData Issuer;
    std::string SerialHex;      // upper-case hexadecimal, two digits per byte; empty: none selected
    std::string SerialDecimal;  // the same number in decimal
    std::string TaxNumber;      // the 12 characters after "/SN=RUC" in the subject name
    // The selected certificate. A selection copies into this object; the object itself stays
    // the same for the life of the instance (the signer refers to it). Its FileName() names the
    // store's file it was read from.
    platform::Certificate Certificate;
};

// Serial number conversions.
std::string BytesToHexText(const std::vector<std::uint8_t>& bytes);  // "01 0A " style
std::string SerialToDecimal(std::string_view hex);
std::string HexToBits(std::string_view hex);
std::string BitsToDecimal(std::string_view bits);
std::string AddDecimalStrings(std::string_view a, std::string_view b);

// A name rendered as "/C=..../O=..../CN=...." with the short type names C, ST, L, O, OU, CN, N,
// G, S, I, T, E, SN (the name's serial number attribute) and DC, in the certificate's order.
std::string NameSlashForm(const X509_NAME* name);

// A failure while computing a signature.
class ESignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TX509Signer {
public:
    TX509Signer();
    ~TX509Signer();
    TX509Signer(const TX509Signer&) = delete;
    TX509Signer& operator=(const TX509Signer&) = delete;

    // Signs from now on with the certificate object of the given instance (a reference: a later
    // selection in that instance changes the signing certificate). includeCertificate puts the
    // certificate into the signature's X509Data, includeIssuerSerial its issuer and serial.
    void SetCertificate(TX509Certificate& certificate, bool includeCertificate,
                        bool includeIssuerSerial);

    // Signs the document given as UTF-8 text with an enveloped signature (inclusive Canonical
    // XML 1.0, RSA-SHA1, SHA-1, Reference URI="") appended as the last element of the document
    // element, an old unprefixed Signature child being removed first. stripWhitespace removes
    // every tab, line feed and carriage return of the text first. signedText receives the
    // signed document in ISO-8859-1 without XML declaration, its lines joined by CR LF.
    // Returns true when signedText holds the signed document. A failure of the signature itself
    // (no certificate, no private key, a signing error) is shown in two message boxes and
    // returns false, with signedText the document unsigned: a caller must not send it as
    // signed. A text that cannot be parsed, or that has a name or a processing instruction with
    // a character outside ISO-8859-1, throws std::runtime_error.
    bool SignXML(const std::string& documentText, bool stripWhitespace, std::string& signedText);

    // The last child of node whose qualified name, upper-cased, is "SIGNATURE"; nullptr if none.
    static xmlNodePtr FindSignatureNode(xmlNodePtr node);

    // The text without the XML declaration that begins it (after leading blanks).
    static std::string StripXMLDeclaration(const std::string& text);

private:
    const platform::Certificate* certificate_ = nullptr;
    bool includeCertificate_ = false;
    bool includeIssuerSerial_ = false;
};

}  // namespace foundation
