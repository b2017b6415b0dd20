// The console's "load", "load-memory" and "program" commands.
#include "image/console_image_commands.h"

#include <string>

#include "image/function_image_load.h"
#include "image/serial_memory_program.h"

namespace ts8840::image {

namespace {

// The message texts of a page, printed as the console's result lines.
class PrintingReport : public link::IReport {
public:
    // The stream is held by reference, so it must outlive the report; each console command builds
    // its own report on the stack and drops it when the command returns.
    explicit PrintingReport(std::ostream& out) : m_out(out) {}
    // Caption and icon are dropped and only the text is printed; std::endl also flushes, so each
    // message appears as soon as the load shows it.
    void ShowMessage(const std::string&, const std::string& text, link::MessageIcon) override {
        m_out << text << std::endl;
    }
    // Does nothing, so the report never ends a console session.
    void RequestQuit() override {}

private:
    std::ostream& m_out;
};

}  // namespace

ImageResult ConsoleLoad(kit::CKitInterface& kit, std::uint8_t header, const std::filesystem::path& path,
                        std::ostream& out) {
    PrintingReport report(out);
    FunctionImageLoad load(kit, report);
    // With downloadOnly false the load is verified: the checksum pairs are read back, bit 14 of
    // $7E is awaited and the product id and version are printed. No cancel check is set, so
    // nothing cancels.
    return load.LoadFromPc(header, path, false);
}

ImageResult ConsoleLoadMemory(kit::CKitInterface& kit, std::uint8_t header, std::ostream& out) {
    PrintingReport report(out);
    FunctionImageLoad load(kit, report);
    return load.LoadFromSerialMemory(header);
}

ImageResult ConsoleProgram(kit::CKitInterface& kit, std::uint8_t header,
                           const std::filesystem::path& thickStubPath, const std::filesystem::path& image,
                           std::ostream& out) {
    PrintingReport report(out);
    // Only the kit and the report are passed, and the stub stage runs before the image stage.
    SerialMemoryProgram program(kit, report);
    return program.Load(header, thickStubPath, image);
}

}  // namespace ts8840::image
