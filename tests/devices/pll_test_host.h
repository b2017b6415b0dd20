// A device host for the PLL page tests: the emulated kit through the real binding, a target header, and
// every message and pause recorded instead of shown or taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/device_host.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::devices::testing {

class RecordingHost : public IDeviceHost {
public:
    struct Message {
        std::string caption;
        std::string text;
        link::MessageIcon icon;
    };

    kit::CKitInterface& Kit() override { return m_kit; }
    std::uint8_t TargetHeader() const override { return targetHeader; }
    void SetTargetHeader(std::uint8_t header) override { targetHeader = header; }
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override {
        messages.push_back({caption, text, icon});
    }
    std::string ApplicationTitle() const override { return "TS8840"; }
    void ReportCommunicationFailure() override { ++communicationFailures; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }

    [[nodiscard]] std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Message& message : messages) {
            texts.push_back(message.text);
        }
        return texts;
    }

    std::uint8_t targetHeader = 1;
    std::vector<Message> messages;
    std::vector<int> sleeps;
    int communicationFailures = 0;
    int waitDepth = 0;

private:
    kit::CKitInterface m_kit;
};

}  // namespace ts8840::devices::testing
