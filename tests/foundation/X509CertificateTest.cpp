/*
 * Checks how TX509Certificate finds, reads and lists certificates held in PKCS#12 files. Each test
 * builds a TempStore of generated certificates, calls SelectByName or FillComboAt/FillCombo, and
 * compares the public fields that a selection fills in: serial in hex and decimal, subject and
 * issuer names, validity dates, tax number and key presence. The serial tests also pin the free
 * helpers that turn serial bytes into hex and decimal text. A TX509Certificate keeps its selection
 * between calls, so several tests check that a failed lookup leaves the earlier selection exactly
 * as it was.
 */
#include "foundation/x509cert.h"

#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <fstream>

#include <openssl/bn.h>

namespace {

using foundation::TX509Certificate;
using testcerts::CertFields;
using testcerts::Named;
using testcerts::TempStore;

// Flattens a combo to its display texts, so order and duplicates can be checked in one
// expectation.
std::vector<std::string> Texts(const platform::ComboItems& combo) {
    std::vector<std::string> texts;
    for (const auto& item : combo.items) texts.push_back(item.text);
    return texts;
}

// Starts from Named's defaults and sets only the serial bytes, so each test fixes what SerialHex
// and SerialDecimal must become.
CertFields WithSerial(const std::string& cn, std::vector<std::uint8_t> serial) {
    CertFields fields = Named(cn);
    fields.serial = std::move(serial);
    return fields;
}

// ---------------------------------------------------------------------------------------------
// Serial numbers

TEST(SerialNumber, ConversionRoutines) {
    // Each byte becomes two upper-case hex digits followed by a space, the last byte included; no
    // bytes give empty text.
    EXPECT_EQ(foundation::BytesToHexText({0x01, 0x00, 0xAB}), "01 00 AB ");
    EXPECT_EQ(foundation::BytesToHexText({}), "");
    // Each hex digit expands to four bits and case does not matter: 0A gives 0000 1010.
    EXPECT_EQ(foundation::HexToBits("0A"), "00001010");
    EXPECT_EQ(foundation::HexToBits("fF"), "11111111");
    // A character that is not a hex digit raises an exception; it is not skipped.
    EXPECT_THROW(foundation::HexToBits("0G"), std::invalid_argument);
    // The sum keeps the width of its inputs: 0099 + 0001 fits in four digits as 0100, while 99 +
    // 01 would need three.
    EXPECT_EQ(foundation::AddDecimalStrings("0099", "0001"), "0100");
    EXPECT_EQ(foundation::AddDecimalStrings("99", "01"), "00");  // the carry out is dropped

    // Pairs a serial's hex text with the decimal text it must convert to.
    struct Case { const char* hex; const char* decimal; };
    const Case cases[] = {
        {"0100", "256"},
        {"0A", "10"},
        {"00", "0"},
        {"FF", "255"},
        {"0000000000000001", "1"},
        // 2^190, the last power of the conversion table.
        {"400000000000000000000000000000000000000000000000",
         "1569275433846670190958947355801916604025588861116008628224"},
        // 2^191 - 1: every bit the table covers.
        {"7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         "3138550867693340381917894711603833208051177722232017256447"},
        // Wider than the table: still exact.
        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         "115792089237316195423570985008687907853269984665640564039457584007913129639935"},
    };
    // Leading zero bytes vanish in decimal, so 0000000000000001 gives 1 and 00 gives 0; streaming
    // c.hex names the failing case.
    for (const auto& c : cases) EXPECT_EQ(foundation::SerialToDecimal(c.hex), c.decimal) << c.hex;
}

TEST(SerialNumber, OfSelectedCertificatesInHexAndDecimal) {
    TempStore store;
    // The two bytes 01 00 read as one big-endian number give 256.
    store.Add("1.p12", WithSerial("Doscientos", {0x01, 0x00}));
    store.Add("2.p12", WithSerial("Diez", {0x0A}));
    const std::vector<std::uint8_t> twenty = {0x4A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                              0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD,
                                              0xEE, 0xFF, 0x01, 0x23, 0x45, 0x67};
    store.Add("3.p12", WithSerial("Veinte", twenty));

    TX509Certificate cert;
    // Before any selection the serial is empty.
    EXPECT_EQ(cert.SerialHex, "");
    ASSERT_TRUE(cert.SelectByName("Doscientos"));
    EXPECT_EQ(cert.SerialHex, "0100");
    // Subject.SerialNumber is expected to hold the same hex text as SerialHex.
    EXPECT_EQ(cert.Subject.SerialNumber, "0100");
    EXPECT_EQ(cert.SerialDecimal, "256");
    ASSERT_TRUE(cert.SelectByName("Diez"));
    EXPECT_EQ(cert.SerialHex, "0A");
    EXPECT_EQ(cert.SerialDecimal, "10");

    ASSERT_TRUE(cert.SelectByName("Veinte"));
    // All twenty bytes are kept, printed without spaces and in upper case.
    EXPECT_EQ(cert.SerialHex, "4A112233445566778899AABBCCDDEEFF01234567");
    // The decimal value is computed separately with OpenSSL from the same bytes. The unique_ptr
    // frees the BIGNUM, and the string from BN_bn2dec is released with OPENSSL_free.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(
        BN_bin2bn(twenty.data(), static_cast<int>(twenty.size()), nullptr), BN_free);
    char* decimal = BN_bn2dec(bn.get());
    EXPECT_EQ(cert.SerialDecimal, decimal);
    OPENSSL_free(decimal);
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST(SelectByName, ExactCaseLaterOfTwoAndAMissKeepsTheSelection) {
    TempStore store;
    store.Add("a.p12", WithSerial("Firma Uno", {0x01}));
    store.Add("b.p12", WithSerial("Firma Dos", {0x02}));
    store.Add("c.p12", WithSerial("Firma Uno", {0x03}));  // same name, later in file order

    TX509Certificate cert;
    // Two files hold the common name Firma Uno. The one later in file order wins, so the serial is
    // 03 from c.p12, not 01 from a.p12.
    ASSERT_TRUE(cert.SelectByName("Firma Uno"));
    EXPECT_EQ(cert.SerialHex, "03");
    EXPECT_EQ(cert.Certificate.FileName(), "c.p12");  // the store's file it came from
    // The X509 pointer is kept to prove later misses neither reload nor replace the selection.
    const X509* selected = cert.Certificate.Cert();

    // Matching is exact and case-sensitive: a different case, a prefix or an empty name each
    // return false. None of them touches SerialHex, Subject, the certificate pointer or its file
    // name.
    EXPECT_FALSE(cert.SelectByName("firma uno"));
    EXPECT_FALSE(cert.SelectByName("Firma"));
    EXPECT_FALSE(cert.SelectByName(""));
    EXPECT_EQ(cert.SerialHex, "03");
    EXPECT_EQ(cert.Subject.CommonName, "Firma Uno");
    EXPECT_EQ(cert.Certificate.Cert(), selected);
    EXPECT_EQ(cert.Certificate.FileName(), "c.p12");

    // A successful lookup after misses still replaces the whole selection.
    ASSERT_TRUE(cert.SelectByName("Firma Dos"));
    EXPECT_EQ(cert.SerialHex, "02");
    EXPECT_EQ(cert.Certificate.FileName(), "b.p12");
}

// A file that cannot be read (a password, damage) is passed over as the listing passes it over:
// the chosen certificate is found in the files after it, and the files passed over are named.
TEST(SelectByName, UnreadableFilesArePassedOverAndNamed) {
    TempStore store;
    // AddProtected writes a file behind a password, which is given a different reason from the
    // damaged file.
    store.AddProtected("0.pfx", Named("Firma Protegida"));
    {
        // Plain text is written under a .p12 name, so the file exists but is not PKCS#12. The
        // inner scope closes the stream before any lookup reads it.
        std::ofstream damaged(store.file("1.p12"), std::ios::binary);
        damaged << "no es un certificado";
    }
    store.Add("2.p12", WithSerial("Firma Buena", {0x2A}));

    TX509Certificate cert;
    // The overload without a list still skips the unreadable files and finds the good one.
    ASSERT_TRUE(cert.SelectByName("Firma Buena"));
    EXPECT_EQ(cert.SerialHex, "2A");

    std::vector<platform::UnreadableCertificate> unreadable;
    ASSERT_TRUE(cert.SelectByName("Firma Buena", unreadable));
    EXPECT_EQ(cert.Certificate.FileName(), "2.p12");
    // One entry is expected per unreadable file, in file order, each with its own reason text.
    ASSERT_EQ(unreadable.size(), 2u);
    EXPECT_EQ(unreadable[0].fileName, "0.pfx");
    EXPECT_EQ(unreadable[0].reason, "tiene contraseña o está dañado");
    EXPECT_EQ(unreadable[1].fileName, "1.p12");
    EXPECT_EQ(unreadable[1].reason, "no es un archivo PKCS#12");

    // The name of a certificate only a protected file holds is not found; the selection stays.
    unreadable.clear();
    // The protected file cannot be opened, so the name it holds is never seen and the lookup
    // misses.
    EXPECT_FALSE(cert.SelectByName("Firma Protegida", unreadable));
    // The vector was cleared first, so this count shows the failed call again reports both files.
    EXPECT_EQ(unreadable.size(), 2u);
    EXPECT_EQ(cert.SerialHex, "2A");
}

TEST(SelectByName, KeylessCertificateHasNoPrivateKey) {
    TempStore store;
    store.Add("a.p12", Named("Con Clave"));
    // withKey false writes the certificate into the file without its private key.
    store.Add("b.p12", Named("Sin Clave"), 0, /*withKey=*/false);
    TX509Certificate cert;
    // An object with nothing selected reports no private key.
    EXPECT_FALSE(cert.HasPrivateKey());
    ASSERT_TRUE(cert.SelectByName("Con Clave"));
    EXPECT_TRUE(cert.HasPrivateKey());
    ASSERT_TRUE(cert.SelectByName("Sin Clave"));
    EXPECT_FALSE(cert.HasPrivateKey());
}

TEST(LoadDetails, NamesValidityAndIssuerDistinguishedName) {
    TempStore store;
    CertFields caSpec;
    caSpec.subject = {{NID_countryName, "UY"},
                      {NID_organizationName, "Autoridad Certificadora"},
                      {NID_organizationalUnitName, "Emision"},
                      {NID_commonName, "CA Prueba"}};
    caSpec.ca = true;
    // The CA has its own key, SharedKey(1), and signs the leaf made with SharedKey(0). WriteP12
    // stores the CA as an extra certificate and gives the file a friendly name.
    auto ca = testcerts::MakeCert(caSpec, testcerts::SharedKey(1));

    CertFields fields;
    fields.subject = {{NID_countryName, "UY"},
                    {NID_stateOrProvinceName, "Montevideo"},
                    {NID_localityName, "Ciudad Vieja"},
                    {NID_organizationName, "Terminal Ñandú S.A."},
                    {NID_organizationalUnitName, "Operaciones"},
                    {NID_commonName, "Firma Terminal"},
                    {NID_pkcs9_emailAddress, "firma@terminal.test"}};
    fields.issuer = ca.get();
    fields.issuerKey = testcerts::SharedKey(1);
    fields.notBefore = 1704067200;  // 2024-01-01 00:00:00 UTC
    fields.notAfter = 1767225599;   // 2025-12-31 23:59:59 UTC
    auto leaf = testcerts::MakeCert(fields, testcerts::SharedKey(0));
    testcerts::WriteP12(store.file("f.p12"), leaf.get(), testcerts::SharedKey(0), {ca.get()},
                        "Firma de la terminal");

    TX509Certificate cert;
    ASSERT_TRUE(cert.SelectByName("Firma Terminal"));
    // ValidFrom and ValidTo are platform date values; DecodeDateTime splits them into parts, with
    // zero milliseconds expected.
    EXPECT_EQ(platform::DecodeDateTime(cert.ValidFrom), (platform::DateParts{2024, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(platform::DecodeDateTime(cert.ValidTo),
              (platform::DateParts{2025, 12, 31, 23, 59, 59, 0}));

    EXPECT_EQ(cert.Subject.CommonName, "Firma Terminal");
    // Subject.FriendlyName comes from the friendly name written into the PKCS#12 file, not from
    // the common name.
    EXPECT_EQ(cert.Subject.FriendlyName, "Firma de la terminal");
    EXPECT_EQ(cert.Subject.Country, "UY");
    EXPECT_EQ(cert.Subject.EMail, "firma@terminal.test");
    EXPECT_EQ(cert.Subject.Locality, "Ciudad Vieja");
    EXPECT_EQ(cert.Subject.Organization, "Terminal Ñandú S.A.");
    EXPECT_EQ(cert.Subject.OrganizationUnit, "Operaciones");
    EXPECT_EQ(cert.Subject.StateOrProvince, "Montevideo");

    EXPECT_EQ(cert.Issuer.CommonName, "CA Prueba");
    // The issuer's FriendlyName is expected to equal its common name.
    EXPECT_EQ(cert.Issuer.FriendlyName, "CA Prueba");
    EXPECT_EQ(cert.Issuer.Organization, "Autoridad Certificadora");
    EXPECT_EQ(cert.Issuer.EMail, "");
    // The distinguished name lists the attributes in reverse of their order in the certificate,
    // separated by commas without spaces: CN first, C last.
    EXPECT_EQ(cert.Issuer.DistinguishedName, "CN=CA Prueba,OU=Emision,O=Autoridad Certificadora,C=UY");
    // A subject without a serialNumber attribute leaves TaxNumber empty.
    EXPECT_EQ(cert.TaxNumber, "");
}

TEST(LoadDetails, TaxNumberComesFromTheSerialNumberAttributeNotFromASurname) {
    TempStore store;
    CertFields surname = Named("Apellido");
    // A surname attribute holding RUC-like text, to show it is not read as the tax number.
    surname.subject.push_back({NID_surname, "RUC999999999999"});
    store.Add("1.p12", surname);
    CertFields withTax = Named("Con RUC");
    withTax.subject.push_back({NID_serialNumber, "RUC219999990019XYZ"});
    store.Add("2.p12", withTax);
    CertFields shortTax = Named("RUC Corto");
    shortTax.subject.push_back({NID_serialNumber, "RUC1234"});
    store.Add("3.p12", shortTax);

    TX509Certificate cert;
    ASSERT_TRUE(cert.SelectByName("Apellido"));
    EXPECT_EQ(cert.TaxNumber, "");
    // NameSlashForm prints the subject in certificate order, using S for the surname. This shows
    // the value is present even though TaxNumber stays empty.
    EXPECT_EQ(foundation::NameSlashForm(X509_get_subject_name(cert.Certificate.Cert())),
              "/C=UY/O=Terminal de Prueba/CN=Apellido/S=RUC999999999999");
    ASSERT_TRUE(cert.SelectByName("Con RUC"));
    // RUC219999990019XYZ gives 219999990019 and RUC1234 gives 1234. Both fit dropping the RUC
    // prefix and keeping at most twelve characters after it.
    EXPECT_EQ(cert.TaxNumber, "219999990019");
    ASSERT_TRUE(cert.SelectByName("RUC Corto"));
    EXPECT_EQ(cert.TaxNumber, "1234");
}

// ---------------------------------------------------------------------------------------------
// The combo list

TEST(FillCombo, FiltersAtTheValidityBoundariesAndByKeySortedWithDuplicates) {
    TempStore store;
    const std::time_t now = 1781265600;  // a fixed moment (2026-06-12 12:00:00 UTC)
    // Builds the fields for a named certificate valid from one time to another, both measured
    // against the fixed now.
    auto fields = [&](const std::string& cn, std::time_t from, std::time_t to) {
        CertFields s = Named(cn);
        s.notBefore = from;
        s.notAfter = to;
        return s;
    };
    store.Add("01.p12", fields("zeta vigente", now - 86400, now + 86400));
    store.Add("02.p12", fields("Alfa", now - 86400, now + 86400));
    // These two validity windows start and end exactly at now, and both are expected to be listed,
    // so both limits are inclusive.
    store.Add("03.p12", fields("Empieza ahora", now, now + 86400));
    store.Add("04.p12", fields("Termina ahora", now - 86400, now));
    store.Add("05.p12", fields("Termina hoy mas tarde", now - 86400, now + 3600));
    // Ended one second before now and starting one second after now: these two are the only ones
    // the validity filter drops.
    store.Add("06.p12", fields("Vencido", now - 86400, now - 1));
    store.Add("07.p12", fields("Aun no vigente", now + 1, now + 86400));
    store.Add("08.p12", fields("Sin clave", now - 86400, now + 86400), 0, /*withKey=*/false);
    store.Add("09.p12", fields("Alfa", now - 86400, now + 86400));
    store.Add("10.p12", fields("beta", now - 86400, now + 86400));

    TX509Certificate cert;
    platform::ComboItems combo;
    combo.Add("viejo", 7);
    combo.itemIndex = 0;
    // The first flag filters by validity at the given time, the second by private key: ten files
    // minus two out-of-date ones and one keyless one leave seven.
    cert.FillComboAt(combo, true, true, now);
    // The list is sorted without regard to case (Alfa, beta, Empieza…, zeta), and the two Alfa
    // entries are both kept. The earlier viejo item is gone, so the combo is replaced, not
    // appended to.
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"Alfa", "Alfa", "beta", "Empieza ahora",
                                                      "Termina ahora", "Termina hoy mas tarde",
                                                      "zeta vigente"}));
    // The item index set before the call is reset to -1, so nothing stays selected in the combo.
    EXPECT_EQ(combo.itemIndex, -1);

    cert.FillComboAt(combo, false, true, now);
    // With only the key filter, nine of ten remain.
    EXPECT_EQ(combo.items.size(), 9u);  // all but the keyless one
    cert.FillComboAt(combo, true, false, now);
    // With only the validity filter, eight remain.
    EXPECT_EQ(combo.items.size(), 8u);  // all but the expired and the future one
    cert.FillComboAt(combo, false, false, now);
    EXPECT_EQ(combo.items.size(), 10u);
    // Listing the files does not select anything.
    EXPECT_EQ(cert.SerialHex, "");  // listing selects nothing
}

// FillCombo takes now from the clock. This certificate expired a minute earlier and is dropped,
// while Vigente, built from Named's defaults, is listed.
TEST(FillCombo, NowIsTheCurrentTime) {
    TempStore store;
    CertFields expired = Named("Vencido");
    expired.notBefore = std::time(nullptr) - 2 * 86400;
    expired.notAfter = std::time(nullptr) - 60;
    store.Add("1.p12", expired);
    store.Add("2.p12", Named("Vigente"));
    TX509Certificate cert;
    platform::ComboItems combo;
    cert.FillCombo(combo, true, true);
    EXPECT_EQ(Texts(combo), std::vector<std::string>{"Vigente"});
}

}  // namespace
