// The console's device page commands: pages, show, set, press, reg, setreg and writeall, on page models
// made on first use over the console's kit. Messages print as the pages show them, one line each.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "devices/device_host.h"
#include "devices/page_model.h"
#include "kit/kit_interface.h"

namespace ts8840::devices {

enum class DeviceCommandStatus {
    kDone,       // finished, or stopped with a message printed; the console goes on
    kKitFailed,  // the kit did not answer; the caller reports it and ends, nothing more may be sent
};

// True for the command words this file handles.
[[nodiscard]] bool IsDeviceCommand(std::string_view command);

// Splits a console line into words at blanks; a word in double quotes keeps its blanks and loses the quotes.
[[nodiscard]] std::vector<std::string> SplitConsoleWords(std::string_view line);

// The console's device pages: one model per page key, made with the other pages of its chip on first use,
// so the resets reach their sibling pages. It is the pages' host: messages go to the command's output.
class CDeviceConsole final : private IDeviceHost {
public:
    // sleeper: the reset pauses (tests pass one that returns at once); empty sleeps for real.
    explicit CDeviceConsole(kit::CKitInterface& kit, std::function<void(int ms)> sleeper = {});
    ~CDeviceConsole() override;
    CDeviceConsole(const CDeviceConsole&) = delete;
    CDeviceConsole& operator=(const CDeviceConsole&) = delete;

    // The shared target-header number of the pages (the console's "header" command sets it too).
    void SetHeader(std::uint8_t header) { m_header = header; }
    [[nodiscard]] std::uint8_t Header() const { return m_header; }

    // The model of a page key; nullptr when no page has that key.
    [[nodiscard]] CPageModel* Page(std::string_view key);

    // Runs one command with its words after the command word (quotes already removed).
    [[nodiscard]] DeviceCommandStatus Run(std::string_view command, const std::vector<std::string>& args,
                                          std::ostream& out);

private:
    // IDeviceHost
    kit::CKitInterface& Kit() override { return m_kit; }
    std::uint8_t TargetHeader() const override { return m_header; }
    void SetTargetHeader(std::uint8_t header) override { m_header = header; }
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override;
    std::string ApplicationTitle() const override;
    void ReportCommunicationFailure() override { m_kitFailed = true; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void Sleep(int milliseconds) override;

    void Print(const std::string& line);
    // Prints "ok" unless a message was printed since the command started; the status of the command.
    [[nodiscard]] DeviceCommandStatus Finish(ActionResult result);

    void Pages();
    [[nodiscard]] DeviceCommandStatus Show(const std::vector<std::string>& args);
    [[nodiscard]] DeviceCommandStatus Set(const std::vector<std::string>& args);
    [[nodiscard]] DeviceCommandStatus Press(const std::vector<std::string>& args);
    [[nodiscard]] DeviceCommandStatus Reg(const std::vector<std::string>& args);
    [[nodiscard]] DeviceCommandStatus SetReg(const std::vector<std::string>& args);
    [[nodiscard]] DeviceCommandStatus WriteAll(const std::vector<std::string>& args);
    // The page of the first word, or nullptr after printing why not.
    [[nodiscard]] CPageModel* PageOrMessage(const std::string& key);
    // The register of the page (first word) at the address (second word), or nullptr after printing why not.
    [[nodiscard]] const RegisterDescription* RegisterOrMessage(const std::vector<std::string>& args,
                                                               CPageModel** page);

    kit::CKitInterface& m_kit;
    std::function<void(int)> m_sleeper;
    std::uint8_t m_header = 1;
    std::vector<std::unique_ptr<CPageModel>> m_pages;
    std::ostream* m_out = nullptr;
    int m_printed = 0;
    bool m_kitFailed = false;
};

// The entry point of the console's command table: runs a device command on the context.
[[nodiscard]] DeviceCommandStatus RunDeviceCommand(CDeviceConsole& context, std::string_view command,
                                                   const std::vector<std::string>& args, std::ostream& out);

}  // namespace ts8840::devices
