#!/usr/bin/env bash
# Builds the Windows form of the component (the 32-bit in-process COM server),
# the reference host's COM library and the test program into build/windows/,
# checks the files that ship without Wine (machine, imports, exports and
# ordinals, resources and version block, with binutils), then tests under
# Wine, headless, in a Wine prefix of its own: registration round trip,
# resources, class factories, KernelInformation, and the traced operations
# replayed through COM against the Linux build's trace.
#
# Where this machine cannot run 32-bit programs (its kernel refuses them, so
# 32-bit Wine cannot start), the Wine part runs on a 64-bit twin: the same
# sources built for x86-64 (never shipped) under 64-bit Wine. The last line
# says which ran. VELTRA_WINDOWS_TWIN=1 takes the twin's path on any machine.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/windows
mkdir -p "$out"
log=$out/install.log

# ---- can this machine run 32-bit programs? A 32-bit ELF of three
# instructions (exit(0) through int 0x80), made by binutils, answers.
runs_32bit() {
  local probe=$out/probe32
  printf '.globl _start\n_start: movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' |
    as --32 -o "$probe.o" - 2>>"$log" && ld -m elf_i386 -o "$probe" "$probe.o" 2>>"$log" && "$probe" 2>>"$log"
}
if [ "${VELTRA_WINDOWS_TWIN:-0}" = 1 ]; then
  wine_bits=64 why="VELTRA_WINDOWS_TWIN=1 asked for it"
elif runs_32bit; then
  wine_bits=32
else
  wine_bits=64 why="this machine cannot run 32-bit programs"
fi

# ---- tools: mingw-w64 (i686, and x86-64 for the twin), widl, Wine of the
# bits that run here, Python (it writes the COM adapters)
needed=(g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-tools python3)
if [ "$wine_bits" = 32 ]; then
  needed+=(wine wine32:i386)
else
  needed+=(wine wine64 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64)
fi
missing=()
for package in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})) || ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "installing ${missing[*]:-the i386 package lists} (log: $log)"
  {
    # The i386 lists serve the 32-bit SDK files below even where Wine is 64-bit.
    dpkg --add-architecture i386
    apt-get update
    ((${#missing[@]} == 0)) || DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  } >>"$log" 2>&1
fi
# The standard IDLs and the 32-bit stdole2.tlb the shipped type libraries
# import, from Wine's i386 packages, unpacked (not installed): the same files
# on every machine, whatever Wine runs there.
sdk=$out/sdk
idl_dir=$sdk/root/usr/include/wine/wine/windows
stdole32=$sdk/root/usr/lib/i386-linux-gnu/wine/i386-windows
if [ ! -f "$idl_dir/oaidl.idl" ] || [ ! -f "$stdole32/stdole2.tlb" ]; then
  mkdir -p "$sdk"
  (cd "$sdk" && apt-get download libwine-dev:i386 libwine:i386 &&
     for deb in libwine-dev_*_i386.deb libwine_*_i386.deb; do dpkg -x "$deb" root; done) >>"$log" 2>&1
fi

launcher=()
command -v ccache >/dev/null && export CCACHE_BASEDIR="$PWD" && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# build_windows FOLDER TOOLCHAIN STDOLE_DIR: the server, the host library and com_test
build_windows() {
  cmake -S windows -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/$2" -DWINE_IDL_DIR="$PWD/$idl_dir" -DWINE_LIB_DIR="$3" >/dev/null
  cmake --build "$1"
}

# ---- the 32-bit build that ships
build_windows "$out/cmake" toolchain-i686-mingw.cmake "$PWD/$stdole32"
for file in ZEMOKLV_HE13A0401.dll veltra_refhost.dll com_test.exe; do cp "$out/cmake/$file" "$out/"; done

# ---- the shipped server, read as a file
shipped=$out/ZEMOKLV_HE13A0401.dll
headers=$(i686-w64-mingw32-objdump -p "$shipped")
grep -q '^Magic[[:space:]]*010b[[:space:]]*(PE32)$' <<<"$headers" ||
  { echo "ZEMOKLV_HE13A0401.dll is not a 32-bit (PE32) file" >&2; exit 1; }
# Only system DLLs may be imported.
imports=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr '\n' ' ')
for dll in $imports; do
  case "${dll,,}" in
    advapi32.dll|gdi32.dll|kernel32.dll|msvcrt.dll|ole32.dll|oleaut32.dll|user32.dll) ;;
    *) echo "ZEMOKLV_HE13A0401.dll imports $dll" >&2; exit 1 ;;
  esac
done
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | grep -o '\[ *[0-9]*\] .*' | tr -s ' ' | tr '\n' ';')
if [ "$exports" != "[ 0] DllCanUnloadNow;[ 1] DllGetClassObject;[ 2] DllRegisterServer;[ 3] DllUnregisterServer;" ]; then
  echo "unexpected exports: $exports" >&2
  exit 1
fi
# The ordinals: the table above is by name; the ordinal base is 1.
grep -q '^Ordinal Base[[:space:]]*1$' <<<"$headers" ||
  { echo "ZEMOKLV_HE13A0401.dll: the ordinals do not start at 1" >&2; exit 1; }
# Resources and the version block, decompiled by windres: every resource but
# the image bytes of the icons and the type library past its header (whose
# flags say 32-bit Windows).
i686-w64-mingw32-windres -i "$shipped" -O rc 2>>"$log" |
  awk '/^\/\*/ { comment = 1 } comment { comment = !/\*\/$/; next } /^$/ { next }
       /^1 "TYPELIB"$/ { block = "typelib" }
       /^[0-9]+ 3 \/\* RT_ICON \*\/$/ { block = "icon" }
       /^  0x/ && (block == "icon" || (block == "typelib" && shown++)) { next }
       /^END$/ { block = "" }
       { print }' >"$out/shipped_resources.rc"
if ! grep -v '^//' windows/tests/shipped_resources.rc | diff -u - "$out/shipped_resources.rc" >"$out/shipped_resources.diff"; then
  echo "ZEMOKLV_HE13A0401.dll: its resources differ from windows/tests/shipped_resources.rc:" >&2
  cat "$out/shipped_resources.diff" >&2
  exit 1
fi
echo "ZEMOKLV_HE13A0401.dll (32-bit): imports, exports at ordinals 1 to 4, resources and version block as expected"

# The Linux side of the trace comparison: the same operations, component linked in.
cmake -S windows/trace -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$out/linux"
"$out/linux/linux_trace" >"$out/linux_trace.txt"

# ---- what Wine runs: the shipped build, or its 64-bit twin
if [ "$wine_bits" = 32 ]; then
  run=$out
  export WINEARCH=win32 WINEPREFIX=$PWD/$out/wineprefix
else
  twin=$out/twin
  stdole64=$(dirname "$(dpkg -L libwine | grep '/x86_64-windows/stdole2.tlb$')")
  build_windows "$twin/cmake" toolchain-x86_64-mingw.cmake "$stdole64"
  for file in ZEMOKLV_HE13A0401.dll veltra_refhost.dll com_test.exe; do cp "$twin/cmake/$file" "$twin/"; done
  run=$twin
  export WINEARCH=win64 WINEPREFIX=$PWD/$twin/wineprefix
fi

# ---- Wine, headless, in a prefix of its own
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >>"$log" 2>&1
  wineserver -w
fi
# The component lies in a folder whose path has blanks, as under Program Files.
install_dir="$run/Program Files/Kalvion DD"
mkdir -p "$install_dir"
cp "$run/ZEMOKLV_HE13A0401.dll" "$run/veltra_refhost.dll" "$install_dir/"
component=$(winepath -w "$install_dir/ZEMOKLV_HE13A0401.dll")
host=$(winepath -w "$install_dir/veltra_refhost.dll")
folder=$(winepath -w "$install_dir")

registry=$WINEPREFIX/system.reg
# The identifiers to look for, read from the IDL: the host library's, and all of the component's.
host_library=$(grep -o '^\[uuid([0-9a-f-]*)' windows/idl/zemo_hart_comps.idl | grep -o '[0-9a-f-]\{36\}')
component_ids=$(grep -o 'uuid([0-9a-f-]*)' windows/idl/component.idl | grep -o '[0-9a-f-]\{36\}' | paste -sd'|')
# The registry sections that name the host library, without their time stamps.
host_keys() { wineserver -w; awk -v id="$host_library" 'BEGIN { RS = "" } index(tolower($0), id) { sub(/\] [0-9]+/, "]"); print; print "" }' "$registry"; }
component_keys() { wineserver -w; grep -ciE "ZEMOKLV_HE13A0401|$component_ids" "$registry" || true; }

wine regsvr32 /s "$host"
host_before=$(host_keys)
[ -n "$host_before" ] || { echo "the host library is not registered" >&2; exit 1; }
wine regsvr32 /s "$component"
[ "$(component_keys)" -gt 0 ] || { echo "regsvr32 registered nothing of the component" >&2; exit 1; }
wine "$run/com_test.exe" "$component" "$folder" "$host" "$(winepath -w "$out/linux_trace.txt")"
wine regsvr32 /u /s "$component"
left=$(component_keys)
[ "$left" -eq 0 ] || { echo "regsvr32 /u left $left registry lines of the component" >&2; exit 1; }
[ "$(host_keys)" == "$host_before" ] || { echo "registering the component changed the host library's keys" >&2; exit 1; }
echo "registration round trip: nothing of the component left, the host library's keys unchanged"
wine regsvr32 /u /s "$host"
if [ "$wine_bits" = 32 ]; then
  echo "windows: the COM checks ran on the 32-bit server that ships, under 32-bit Wine"
else
  echo "windows: the COM checks ran on the 64-bit twin under 64-bit Wine, because $why;" \
       "the 32-bit server that ships was built and checked without Wine"
fi
