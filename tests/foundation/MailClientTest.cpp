// The mail client: installed clients and the preferred one, the compose window through a
// stand-in `xdg-email`, SendMail's recipients and its two errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppSettings.h"
#include "foundation/Obj_MapiMail.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"
#include "support/StandInXdgEmail.h"

namespace {

using foundation::oMailClient;
using foundation::SendMail;
using foundation::TMailClient;

constexpr const char* kSinDestinatario =
    "No se puede enviar el email porque no ingreso un destinatario valido. Verifique el email.";

// Constructor and destructor wrap every test: scripted message boxes replace the real ones, and
// the global client and program name are reset afterwards so no test sees another's state.
class MailClientTest : public ::testing::Test {
protected:
    MailClientTest() {
        // SetMessageBoxes hands back the boxes it replaces; they are kept so the destructor can
        // put them back.
        previousBoxes_ = platform::SetMessageBoxes(boxes_);
        // The constructor body runs after every member is built, so sandbox_.dir() already exists
        // here; tests that need a missing attachment use another name in the same folder.
        std::ofstream(Attachment()) << "<LISTAS/>\n";
    }
    ~MailClientTest() override {
        // oMailClient is global, and a test may leave CC and BCC addresses on it; resetting keeps
        // them out of the next test.
        oMailClient.reset();
        platform::SetMessageBoxes(previousBoxes_);
        // DurviaReadsTheSettingsOfVordal changes the program name, which selects the settings
        // section, so it is cleared for later tests.
        platform::SetProgramName("");
    }

    void Install(const std::vector<std::string>& clients) {
        for (const auto& c : clients) {
            // Each client becomes one key under kMailClientsKey in the LocalMachine hive; the
            // first test shows ClientNames comes back sorted, not in install order.
            platform::CreateKey(platform::Hive::LocalMachine, std::string(foundation::kMailClientsKey) + "\\" + c);
        }
    }
    // A fresh global client, made as start-up makes it.
    TMailClient& Client() {
        // Reset first so CrearClienteCorreo reads the installed keys and the MailClient setting
        // again, instead of keeping a client built earlier in the test.
        oMailClient.reset();
        foundation::CrearClienteCorreo();
        return *oMailClient;
    }
    std::string Attachment() const { return sandbox_.dir() + "/listas.xml"; }

    testsupport::OdbcSandbox sandbox_;
    testsupport::StandInXdgEmail tool_;
    std::shared_ptr<platform::ScriptedMessageBoxes> boxes_ = std::make_shared<platform::ScriptedMessageBoxes>();
    std::shared_ptr<platform::MessageBoxes> previousBoxes_;
};

TEST_F(MailClientTest, ThePreferredClientIsFoundInAnyLetterCaseElseTheFirstListed) {
    Install({"Mozilla Thunderbird", "Evolution"});
    struct Case {
        std::string setting;
        int index;
    };
    // Traced against the sorted names {"Evolution", "Mozilla Thunderbird"}: a setting that differs
    // from the second name only in letter case gives 1; a setting naming no installed client, or
    // an empty one, falls back to 0.
    for (const Case& c : std::vector<Case>{{"mozilla THUNDERBIRD", 1}, {"evolution", 0}, {"Sylpheed", 0}, {"", 0}}) {
        foundation::WriteSetting("MailClient", c.setting);
        TMailClient& client = Client();
        EXPECT_EQ(client.ClientNames(), (std::vector<std::string>{"Evolution", "Mozilla Thunderbird"}));
        EXPECT_EQ(client.ClientIndex(), c.index) << c.setting;
    }
}

TEST_F(MailClientTest, WithoutAnInstalledClientSendMailShowsTheErrorAndComposesNothing) {
    // With no client key installed the index is -1, and SendMail must stop at one error box
    // without calling the compose tool.
    EXPECT_EQ(Client().ClientIndex(), -1);
    SendMail("Asunto", "Cuerpo", "anp@puerto.example", Attachment());
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes_->shown()[0].text, foundation::kSinClienteCorreo);
    EXPECT_EQ(tool_.Calls(), 0);
}

TEST_F(MailClientTest, TheMessageOpensInTheComposeWindowWithSubjectBodyRecipientsAndAttachment) {
    Install({"Evolution"});
    Client();
    SendMail("Listas Convalidadas", "Convalidada MSC ALBA - 124E", "anp@puerto.example", Attachment());
    EXPECT_TRUE(boxes_->shown().empty());
    ASSERT_EQ(tool_.Calls(), 1);
    // "--utf8" always comes first; the body gains a trailing CRLF, and the attachment is passed as
    // an absolute path.
    EXPECT_EQ(tool_.Arguments().at(0), "--utf8");
    EXPECT_EQ(tool_.Values("--subject"), std::vector<std::string>{"Listas Convalidadas"});
    EXPECT_EQ(tool_.Values("--body"), std::vector<std::string>{"Convalidada MSC ALBA - 124E\r\n"});
    EXPECT_EQ(tool_.Values("--to"), std::vector<std::string>{"anp@puerto.example"});
    EXPECT_EQ(tool_.Values("--attach"), std::vector<std::string>{std::filesystem::absolute(Attachment()).string()});

    // CC and BCC of the client go behind their own options.
    TMailClient& client = *oMailClient;
    // An address starting with '-' still reaches the tool as the value of --cc; for BCC only the
    // address is passed, never the display name.
    client.CC.AddAddress("-copia@x.example", "");
    client.BCC.AddAddress("oculta@x.example", "Oculta");
    // Send reuses the client state that SendMail left behind and answers true when the tool
    // succeeds.
    EXPECT_TRUE(client.Send());
    EXPECT_EQ(tool_.Values("--cc"), std::vector<std::string>{"-copia@x.example"});
    EXPECT_EQ(tool_.Values("--bcc"), std::vector<std::string>{"oculta@x.example"});
}

// Recipients split at semicolons; the first empty piece ends the list.
TEST_F(MailClientTest, RecipientsAreSplitAtSemicolonsUntilTheFirstEmptyPiece) {
    Install({"Evolution"});
    Client();
    struct Case {
        std::string recipients;
        std::vector<std::string> to;
    };
    // Leading and trailing blanks around each piece are dropped. Each case checks both the --to
    // arguments and what To holds afterwards, so To is rebuilt on every SendMail rather than added
    // to. With a real attachment, even an empty list raises nothing.
    const std::vector<Case> cases = {
        {"a@x.example;b@y.example", {"a@x.example", "b@y.example"}},
        {"a@x.example;;b@y.example", {"a@x.example"}},
        {" a@x.example ; b@y.example", {"a@x.example", "b@y.example"}},
        {"a@x.example;", {"a@x.example"}},
        {";a@x.example", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SendMail("s", "b", c.recipients, Attachment());
        EXPECT_EQ(tool_.Values("--to"), c.to) << c.recipients;
        std::vector<std::string> stored;
        for (int i = 0; i < oMailClient->To.Count(); ++i) stored.push_back(oMailClient->To.GetItem(i).address);
        EXPECT_EQ(stored, c.to) << c.recipients;
    }
}

TEST_F(MailClientTest, AFailedSendRaisesOneOfTheTwoSpanishErrors) {
    Install({"Evolution"});
    Client();
    // The lambda returns the error text, or "(no error)" when SendMail returns normally, so one
    // EXPECT_EQ checks both the outcome and the wording.
    auto message = [&](const std::string& recipients, const std::string& attachment) {
        try {
            SendMail("s", "b", recipients, attachment);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("(no error)");
    };
    const std::string missing = sandbox_.dir() + "/no-existe.xml";
    // With no recipient and a missing file, the no-recipient message is the one raised.
    EXPECT_EQ(message(";anp@puerto.example", missing), kSinDestinatario);
    const std::string conDestinatario = message("anp@puerto.example", missing);
    // With a recipient, the message is the common prefix followed by a detail that names the
    // missing path.
    EXPECT_EQ(conDestinatario.rfind("No se pudo enviar el email. Error: ", 0), 0u) << conDestinatario;
    EXPECT_NE(conDestinatario.find(missing), std::string::npos) << conDestinatario;
    EXPECT_EQ(tool_.Calls(), 0);  // nothing composed without the file

    tool_.ExitWith(4);  // the mail program did not take the message
    const std::string refused = message("anp@puerto.example", Attachment());
    // A nonzero exit from the tool makes the detail begin with the tool's name.
    EXPECT_EQ(refused.rfind("No se pudo enviar el email. Error: xdg-email", 0), 0u) << refused;
    tool_.ExitWith(0);

    // Once the tool is removed, the detail is exactly the start-failure text.
    tool_.Remove();
    const std::string noTool = message("anp@puerto.example", Attachment());
    EXPECT_EQ(noTool, "No se pudo enviar el email. Error: No se pudo iniciar xdg-email");
}

// The second sorted client is chosen by a lower-case setting. On it, Send answers false when the
// tool exits 2 and raises nothing. SendMail also returns normally although the tool still exits 2,
// and each call still reaches the tool once.
TEST_F(MailClientTest, AnOutlookClientComposesTheSameWaySwallowsFailuresAndAnswersFalse) {
    Install({"Evolution", "Microsoft Outlook"});
    foundation::WriteSetting("MailClient", "microsoft outlook");
    TMailClient& client = Client();
    ASSERT_EQ(client.ClientIndex(), 1);
    client.Subject = "s";
    client.To.AddAddress("anp@puerto.example", "");
    client.Attachments.AddFile(sandbox_.dir() + "/no-existe.xml", "");
    tool_.ExitWith(2);
    EXPECT_FALSE(client.Send());
    EXPECT_EQ(tool_.Calls(), 1);
    EXPECT_NO_THROW(SendMail("s", "b", "anp@puerto.example", Attachment()));
    EXPECT_EQ(tool_.Calls(), 2);
}

TEST_F(MailClientTest, DurviaReadsTheSettingsOfVordal) {
    // The third argument names the settings section written to.
    foundation::WriteSetting("MailClient", "de vordal", "VORDAL");
    foundation::WriteSetting("MailClient", "de durvia", "DURVIA");
    foundation::WriteSetting("MailClient", "de navelos", "navelos");
    platform::SetProgramName("Durvia");
    // With the program name "Durvia", the value comes from the "VORDAL" section, not from
    // "DURVIA"; "navelos" reads its own section, and a key never written reads as "".
    EXPECT_EQ(foundation::ReadAppSetting("MailClient"), "de vordal");
    platform::SetProgramName("navelos");
    EXPECT_EQ(foundation::ReadAppSetting("MailClient"), "de navelos");
    EXPECT_EQ(foundation::ReadAppSetting("Otro"), "");
}

// Addresses and names lose surrounding blanks and tabs, and an empty name takes the address. An
// empty or all-blank address adds nothing, so four calls give two entries. AddFile keeps the path
// exactly, blanks included, and an empty name takes that path.
TEST(MailRecipientsTest, AddressesAreTrimmedAndAnEmptyOneAddsNothing) {
    foundation::TRecipients to;
    to.AddAddress("  a@x.example\t", "");
    to.AddAddress("b@x.example", " Bea ");
    to.AddAddress("", "nadie");
    to.AddAddress("   ", "blancos");
    ASSERT_EQ(to.Count(), 2);
    EXPECT_EQ(to.GetItem(0).address, "a@x.example");
    EXPECT_EQ(to.GetItem(0).name, "a@x.example");
    EXPECT_EQ(to.GetItem(1).name, "Bea");

    foundation::TAttachments files;
    files.AddFile(" /tmp/a b.xml ", "");
    EXPECT_EQ(files.GetItem(0).path, " /tmp/a b.xml ");
    EXPECT_EQ(files.GetItem(0).name, " /tmp/a b.xml ");
}

}  // namespace
