// A device host for tests: the kit given, and a record of the messages, the quit request, the wait cursor
// and the pauses instead of showing or doing them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/device_host.h"

namespace ts8840::devices::testing {

class RecordingHost : public IDeviceHost {
public:
    struct Message {
        std::string caption;
        std::string text;
        link::MessageIcon icon;
    };

    explicit RecordingHost(kit::CKitInterface& kit) : m_kit(kit) {}

    kit::CKitInterface& Kit() override { return m_kit; }
    std::uint8_t TargetHeader() const override { return header; }
    void SetTargetHeader(std::uint8_t value) override { header = value; }
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override {
        messages.push_back({caption, text, icon});
    }
    std::string ApplicationTitle() const override { return "TS8840"; }
    void ReportCommunicationFailure() override { ++communicationFailures; }
    void BeginWaitCursor() override {
        ++waitDepth;
        ++waitCursors;
    }
    void EndWaitCursor() override { --waitDepth; }
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }

    [[nodiscard]] std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Message& message : messages) {
            texts.push_back(message.text);
        }
        return texts;
    }

    std::uint8_t header = 1;
    std::vector<Message> messages;
    int communicationFailures = 0;
    int waitDepth = 0;
    int waitCursors = 0;
    std::vector<int> sleeps;

private:
    kit::CKitInterface& m_kit;
};

}  // namespace ts8840::devices::testing
