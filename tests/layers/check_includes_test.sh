#!/usr/bin/env bash
# The include check against small trees of one file each: every row names a file, the folder it
# includes, and whether the check must refuse it.
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
while read -r name file target verdict; do
    tree="$work/$name"
    mkdir -p "$tree/$(dirname "$file")"
    printf '// one include\n#include "%s"\n' "$target" >"$tree/$file"
    output=$(bash "$check" "$tree" 2>&1)
    status=$?
    if [[ "$verdict" == refused && $status -eq 0 ]] || [[ "$verdict" == accepted && $status -ne 0 ]]; then
        echo "FAIL $name: $file including $target should be $verdict (status $status): $output"
        failures=$((failures + 1))
    fi
done <<'ROWS'
pageOnSheet            tools/ui/hwire_control.cpp   shell/ts8840_sheet.h          refused
pageOnApp              image/ui/image.cpp           app/standard_pages.h          refused
pageOnOtherAreasPage   script/ui/script.cpp         tools/ui/trace_dialog.h       refused
coreOnOtherAreasCore   image/image_file_parser.cpp  tools/register_table.h        refused
pagekitOnPage          pagekit/sheet_page.h         tools/ui/tool_pages.h         refused
kitOnPagekit           kit/kit_interface.cpp        pagekit/ui_services.h         refused
linkOnKit              link/ftdi_link.cpp           kit/kit_interface.h           refused
simOnHost              sim/firmware.cpp             link/d2xx_types.h             refused
shellOnPage            shell/ts8840_sheet.cpp       script/ui/script.h            refused
pageOnPagekit          tools/ui/hwire_control.cpp   pagekit/sheet_services.h      accepted
pageOnItsCore          devices/ui/device_page.cpp   devices/register_map.h        accepted
shellOnPagekit         shell/ts8840_sheet.cpp       pagekit/ui_services.h         accepted
appOnEverything        app/standard_pages.cpp       script/ui/script_page.h       accepted
kitOnLink              kit/kit_interface.cpp        link/ftdi_link.h              accepted
simOnSim               sim/firmware.cpp             sim/kit_memory.h              accepted
testsExempt            tests/shell/tst_sheet.cpp    app/standard_pages.h          accepted
benchExempt            bench/kit/kit_bench.cpp      sim/kitsim_control.h          accepted
ROWS

[[ $failures -eq 0 ]] || exit 1
echo "all rows as expected"
