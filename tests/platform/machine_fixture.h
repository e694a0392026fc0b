// Tests run platform calls inside a machine of their own settings.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/machine/machine.h"

namespace pc98::test {

inline Settings quiet_settings()
{
    Settings settings;
    settings.board86.reset();
    settings.audio = "none";
    return settings;
}

// A machine for the lifetime of the test; its standard output lands in `output`.
class MachineTest : public ::testing::Test {
protected:
    void start(Settings settings = quiet_settings())
    {
        settings.console_capture = &output;
        session_.emplace(settings);
    }
    void SetUp() override { start(); }
    Machine& machine() { return session_->machine(); }
    void restart(Settings settings)
    {
        session_.reset();
        start(settings);
    }

    std::string output;

private:
    std::optional<MachineSession> session_;
};

} // namespace pc98::test
