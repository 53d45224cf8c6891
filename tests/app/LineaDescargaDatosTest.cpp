// The container line dialog's checks and the rows it makes, without widgets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/LineaDescargaDatos.h"
#include "app/ListaDescargaFilas.h"
#include "foundation/Funciones.h"

namespace app {
namespace {

// The lookup handed to FilaAgregada and ModificarFila accepts only the exact text "1203", so a
// padded " 1203 " counting as known shows that the code is trimmed before it is looked up.
const auto kCodigoConocido = [](const std::string& code) { return code == "1203"; };

// Builds the fields with the given number; when typeChosen is false, both tipo is empty and
// tipoElegido is false, which is what leads to the cboTipoCNT failure.
CamposLineaDescarga Campos(const std::string& number, bool typeChosen = true) {
    CamposLineaDescarga c;
    c.numero = number;
    c.tipo = typeChosen ? "22G1" : "";
    c.tipoElegido = typeChosen;
    return c;
}

// The table fixes the order of the checks. An empty number is reported even when no type is
// chosen, so the number is checked first. The check digit question is asked before the type is
// checked, so "OK, no type" is asked and then still fails on cboTipoCNT. Answering No gives a
// failure on mskNumContenedor with an empty message.
TEST(ValidarLineaDescarga, ChecksInOrderWithTheQuestionAnsweredBothWays) {
    // MSCU-123456 computes to 6 (the valid case types 6), so typing 7 gives this exact text.
    const std::string wrongDigitQuestion =
        "Atencion: Digito control no verifica!! Continua? Digito Ingresado: 7 - Digito Calculado: 6";
    struct Case {
        std::string name;
        std::string number;
        bool typeChosen;
        std::optional<bool> answer;  // nullopt: no question expected
        // nullopt means the validation is expected to pass.
        std::optional<ControlFallido> failure;
    };
    const std::vector<Case> cases{
        {"valid", "MSCU-123456-6", true, std::nullopt, std::nullopt},
        {"empty number", std::string(kNumeroVacio), true, std::nullopt,
         ControlFallido{"mskNumContenedor", "Debe especificar número de contenedor."}},
        {"empty number before type", std::string(kNumeroVacio), false, std::nullopt,
         ControlFallido{"mskNumContenedor", "Debe especificar número de contenedor."}},
        {"number typed in part", "MSCU-12    - ", true, std::nullopt,
         ControlFallido{"mskNumContenedor", "Debe especificar número de contenedor."}},
        {"wrong digit, No", "MSCU-123456-7", true, false, ControlFallido{"mskNumContenedor", ""}},
        {"wrong digit, OK", "MSCU-123456-7", true, true, std::nullopt},
        {"wrong digit, OK, no type", "MSCU-123456-7", false, true,
         ControlFallido{"cboTipoCNT", "Debe especificar un tipo de contenedor."}},
        {"no type", "MSCU-123456-6", false, std::nullopt,
         ControlFallido{"cboTipoCNT", "Debe especificar un tipo de contenedor."}},
    };
    // Each case gets fresh fields and a fresh record of the questions asked.
    for (const Case& c : cases) {
        CamposLineaDescarga fields = Campos(c.number, c.typeChosen);
        std::vector<std::string> asked;
        // The callback records every question. When no answer is set it says No, so an unexpected
        // question also shows up in asked.
        const auto failure = ValidarLineaDescarga(fields, [&](const std::string& q) {
            asked.push_back(q);
            return c.answer.value_or(false);
        });
        EXPECT_EQ(failure, c.failure) << c.name;
        // When an answer is set, exactly one question must have been asked, with exactly the
        // wrong-digit text.
        if (c.answer) {
            EXPECT_EQ(asked, std::vector<std::string>{wrongDigitQuestion}) << c.name;
        } else {
            EXPECT_TRUE(asked.empty()) << c.name;
        }
    }
}

// In UTF-8 the Ñ takes two bytes, so counting bytes would move every digit one place and read the
// wrong characters.
TEST(ValidarLineaDescarga, PositionsAreCharactersNotBytes) {
    // The mask takes an accented letter; the digits still stand at positions 6-11 and 13.
    CamposLineaDescarga fields = Campos("ÑSCU-123456-6");
    std::vector<std::string> asked;
    const auto failure = ValidarLineaDescarga(fields, [&](const std::string& q) {
        asked.push_back(q);
        return true;
    });
    EXPECT_EQ(failure, std::nullopt);
    // The digit is recomputed from the same prefix and digits. The ASSERT_NE makes sure that 6
    // really is wrong here, so that a question has to be asked and the answer true must clear it.
    const int computed = foundation::ContainerCheckDigit("ÑSCU", "123456");
    ASSERT_NE(computed, 6);
    EXPECT_EQ(asked, std::vector<std::string>{"Atencion: Digito control no verifica!! Continua? "
                                              "Digito Ingresado: 6 - Digito Calculado: " +
                                              std::to_string(computed)});
    // Five characters, the first of them two bytes, get a blank after the second character; six
    // characters stay as they are.
    EXPECT_EQ(PuertoNormalizado("ÑAMVD"), "ÑA MVD");
    EXPECT_EQ(PuertoNormalizado("UYMVDÑ"), "UYMVDÑ");
}

// The callback is nullptr, so this passes only because the typed 0 matches and no question is
// raised.
TEST(ValidarLineaDescarga, CheckDigitZeroPassesWithoutAQuestion) {
    // MAEU-765432 has the check digit 0: a typed 0 is that digit (no question is asked).
    CamposLineaDescarga fields = Campos("MAEU-765432-0");
    EXPECT_EQ(ValidarLineaDescarga(fields, nullptr), std::nullopt);
}

// Each typed text is stored in all three port fields. Five letters, trimmed first, become the
// six-character form with a blank after the country; "UY MVD" is kept; any other length is left
// untouched.
TEST(ValidarLineaDescarga, PortsTakeTheSixCharacterFormOnlyWhenAllChecksPass) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    const std::vector<Case> cases{
        {"UYMVD", "UY MVD"},
        {"  UYMVD ", "UY MVD"},  // blanks around the five letters
        {"UY MVD", "UY MVD"},
        {"UYMV", "UYMV"},
        {" UYMV ", " UYMV "},  // any other length stays as typed, blanks included
        {"", ""},
    };
    for (const Case& c : cases) {
        CamposLineaDescarga fields = Campos("MSCU-123456-6");
        fields.pol = c.typed;
        fields.pod = c.typed;
        fields.fdest = c.typed;
        // ASSERT, because the ports are rewritten only after a passing validation.
        ASSERT_EQ(ValidarLineaDescarga(fields, nullptr), std::nullopt);
        EXPECT_EQ(fields.pol, c.stored);
        EXPECT_EQ(fields.pod, c.stored);
        EXPECT_EQ(fields.fdest, c.stored);
    }
    // Without a type the validation fails, so pol keeps the five-letter text it was typed with.
    CamposLineaDescarga refused = Campos("MSCU-123456-6", false);
    refused.pol = "UYMVD";
    ASSERT_NE(ValidarLineaDescarga(refused, nullptr), std::nullopt);
    EXPECT_EQ(refused.pol, "UYMVD");
}

// True only when the third and fourth characters are one of OT, FR, PF, PL or FL in upper case.
// Extra characters after them do not matter; a shorter text, lower case or the pair in another
// place gives false.
TEST(TipoSobredimension, ThirdAndFourthCharacters) {
    for (const char* type : {"22OT", "45FR", "22PF", "40PL", "42FL", "45FR01"}) {
        EXPECT_TRUE(TipoSobredimension(type)) << type;
    }
    for (const char* type : {"22G1", "FR", "2FR", "22fr", "", "FR22"}) {
        EXPECT_FALSE(TipoSobredimension(type)) << type;
    }
}

// FilaAgregada upper-cases the number, seals, consignee and ports. It keeps the line, the remarks
// and the IMO text as typed, except that the IMO text is trimmed. The eighth cell is left empty.
TEST(FilaAgregada, UpperCaseWhereTheDialogSaysAndTheMark) {
    CamposLineaDescarga c = Campos("mscu-123456-6");
    c.peso = "12500";
    c.tara = "2300.5";
    c.precinto1 = "ab12";
    c.precinto2 = "cd34";
    c.consignatario = "peñarol s.a.";
    c.linea = "msc";
    c.obs = "frágil";
    c.pol = "uy mvd";
    c.pod = "br ssz";
    c.fdest = "ar bue";
    c.imo = " clase 3 ";
    c.codImo = "";
    c.sobredimension = true;
    const platform::ListItem row = FilaAgregada(c, kCodigoConocido);
    EXPECT_EQ(row.caption, "MSCU-123456-6");
    const std::vector<std::string> expected{"22G1",   "12500",  "2300.5", "AB12", "CD34",
                                            "PEÑAROL S.A.", "msc", "",       "UY MVD", "BR SSZ",
                                            "AR BUE", "clase 3", "",      "frágil", "SI"};
    EXPECT_EQ(row.subItems, expected);
    // An IMO text with an empty code gives the incorrect-IMO image.
    EXPECT_EQ(row.imageIndex, kImagenImoIncorrecto);

    // The padded code is trimmed to "1203", which the lookup knows, so the image is normal.
    c.codImo = " 1203 ";
    const platform::ListItem known = FilaAgregada(c, kCodigoConocido);
    EXPECT_EQ(known.subItems[colCodIMO], "1203");
    EXPECT_EQ(known.imageIndex, kImagenNormal);

    // With no IMO text, no code and no oversize, the image is normal and the last cell reads "NO".
    c.imo = "";
    c.codImo = "";
    c.sobredimension = false;
    const platform::ListItem plain = FilaAgregada(c, kCodigoConocido);
    EXPECT_EQ(plain.imageIndex, kImagenNormal);
    EXPECT_EQ(plain.subItems[colSobredimension], "NO");
}

// CamposDeFila reads the cells back unchanged, padding included. ModificarFila writes them back as
// typed, with no upper-casing, and leaves the colOper cell alone.
TEST(ModificarFila, WritesBackAsTypedAndKeepsOper) {
    platform::ListItem row = FilaVacia();
    row.caption = "MSCU-123456-6";
    row.subItems = {"45G1", "      12500.000", "1", "S1", "S2", "C", "L", "OPER", "UY MVD",
                    "BR SSZ", "AR BUE", "", "", "obs", "SI"};
    row.imageIndex = kImagenImoIncorrecto;

    // "SI" in the oversize cell reads back as a ticked oversize box.
    CamposLineaDescarga c = CamposDeFila(row);
    EXPECT_EQ(c.numero, "MSCU-123456-6");
    EXPECT_EQ(c.tipo, "45G1");
    EXPECT_EQ(c.peso, "      12500.000");
    EXPECT_EQ(c.tara, "1");
    EXPECT_TRUE(c.sobredimension);

    // Both IMO texts empty: the mark stays as it was.
    c.precinto1 = "lower";
    c.pol = "ar bue";
    // Both IMO texts are empty here, so the incorrect-IMO image set on the row stays.
    ModificarFila(row, c, kCodigoConocido);
    EXPECT_EQ(row.subItems[colPrecinto], "lower");
    EXPECT_EQ(row.subItems[colPOL], "ar bue");
    EXPECT_EQ(row.subItems[colOper], "OPER");
    EXPECT_EQ(row.imageIndex, kImagenImoIncorrecto);

    c.codImo = "1203";
    c.sobredimension = false;
    // A known code gives the normal image, and the cleared tick writes "NO".
    ModificarFila(row, c, kCodigoConocido);
    EXPECT_EQ(row.imageIndex, kImagenNormal);
    EXPECT_EQ(row.subItems[colSobredimension], "NO");

    c.codImo = "";
    c.imo = "3";
    // IMO text without a code brings the incorrect image back, and the row keeps its full count of
    // cells.
    ModificarFila(row, c, kCodigoConocido);
    EXPECT_EQ(row.imageIndex, kImagenImoIncorrecto);
    EXPECT_EQ(row.subItems.size(), kSubItemsLinea);
}

// "Modificar" on a pasted row: the dialog ticks oversize exactly when the save would store it as
// oversize, so accepting the dialog unchanged keeps the row oversize ("SI" written back).
TEST(CamposDeFila, TheOversizeTickReadsTheCellAsTheSaveDoes) {
    // The cell is trimmed and compared without regard to case, with or without the accent. Only
    // that one word ticks the box; "S", "SIM" and "NO SI" do not.
    struct Case {
        std::string cell;
        bool tick;
    };
    const std::vector<Case> cases{
        {"SI", true},    {"si", true},   {" Si ", true}, {"S\xC3\x8D", true}, {"s\xC3\xAD", true},
        {"NO", false},   {"", false},    {"S", false},   {"SIM", false},     {"NO SI", false},
    };
    // SobredimensionSi, CamposDeFila and the value written back must agree for every cell text, so
    // a round trip rewrites the cell as a plain "SI" or "NO".
    for (const Case& c : cases) {
        platform::ListItem row = FilaVacia();
        row.caption = "MSCU-123456-6";
        row.subItems[colSobredimension] = c.cell;
        EXPECT_EQ(SobredimensionSi(row), c.tick) << c.cell;
        CamposLineaDescarga campos = CamposDeFila(row);
        EXPECT_EQ(campos.sobredimension, c.tick) << c.cell;
        ModificarFila(row, campos, kCodigoConocido);
        EXPECT_EQ(row.subItems[colSobredimension], c.tick ? "SI" : "NO") << c.cell;
    }
}

// ASCII and Latin letters such as ñ, ú and ü are raised; digits, blanks, ÿ and ÷ are left as they
// are.
TEST(Mayusculas, LatinLettersOnly) {
    EXPECT_EQ(Mayusculas("abc xyz 123 ñandú über ÿ ÷"), "ABC XYZ 123 ÑANDÚ ÜBER ÿ ÷");
}

}  // namespace
}  // namespace app
