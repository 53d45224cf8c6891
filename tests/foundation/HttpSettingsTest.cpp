/*
 * Checks how foundation reads HTTP settings from the machine hive under the navelos key.
 * HttpOptionsFromSettings takes the connect timeout from HttpConnectTimeout and fixes the other
 * options. RequiredMachineSetting returns a trimmed value or throws a runtime_error naming both
 * the setting and the key.
 */
#include "foundation/HttpSettings.h"

#include <gtest/gtest.h>

#include "platform/Program.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"
#include "support/ProgramNamed.h"

using platform::Hive;
using testsupport::OdbcSandbox;

namespace {

constexpr const char* kKey = "Software\\Quelvar\\navelos";

using testsupport::ProgramNamed;

TEST(HttpSettings, TimeoutsComeFromTheMachineHiveWithSaneDefaults) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::int64_t> integer;
        long expected;
    };
    // The value may be stored as text or integer. Text is trimmed (" 7 " gives 7). Missing, empty,
    // zero, negative, non-numeric and 99999 all fall back to 10.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 10}, {"25", std::nullopt, 25},   {" 7 ", std::nullopt, 7},
        {"0", std::nullopt, 10},          {"abc", std::nullopt, 10},  {"-5", std::nullopt, 10},
        {"99999", std::nullopt, 10},      {std::nullopt, 30, 30},     {"", std::nullopt, 10},
    };
    ProgramNamed p("navelos");
    for (const auto& c : cases) {
        // Each case writes into its own OdbcSandbox, so the value from one case is not read by the
        // next.
        OdbcSandbox sandbox;
        if (c.text) platform::WriteString(Hive::LocalMachine, kKey, "HttpConnectTimeout", *c.text);
        if (c.integer) platform::WriteInteger(Hive::LocalMachine, kKey, "HttpConnectTimeout", *c.integer);
        const auto options = foundation::HttpOptionsFromSettings();
        EXPECT_EQ(options.connectTimeoutSeconds, c.expected) << c.text.value_or("<int>");
        EXPECT_EQ(options.idleTimeoutSeconds, 60);
        EXPECT_FALSE(options.proxy);
        EXPECT_FALSE(options.acceptInvalidCertificates);
    }
}

TEST(HttpSettings, AMissingAddressIsAnErrorNamingTheSetting) {
    ProgramNamed p("navelos");
    OdbcSandbox sandbox;
    try {
        foundation::RequiredMachineSetting("GatewayHost");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("\"GatewayHost\""), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(kKey), std::string::npos) << error.what();
    }
    // A blanks-only value counts as missing; a real one comes back without its surrounding blanks.
    platform::WriteString(Hive::LocalMachine, kKey, "GatewayHost", "   ");
    EXPECT_THROW(foundation::RequiredMachineSetting("GatewayHost"), std::runtime_error);
    platform::WriteString(Hive::LocalMachine, kKey, "GatewayHost", " http://127.0.0.1:8080 ");
    EXPECT_EQ(foundation::RequiredMachineSetting("GatewayHost"), "http://127.0.0.1:8080");
}

}  // namespace
