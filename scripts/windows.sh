#!/usr/bin/env bash
# Builds the Windows form of the component (the 32-bit in-process COM server),
# the reference host's COM library and the test program into build/windows/,
# then tests them under Wine, headless, in a Wine prefix of their own:
# registration round trip, resources, class factories, KernelInformation, and
# the traced operations replayed through COM against the Linux build's trace.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/windows
mkdir -p "$out"
log=$out/install.log

# ---- tools: mingw-w64 (i686), widl, 32-bit Wine, Python (it writes the COM adapters);
# the standard IDLs from libwine-dev
if ! command -v i686-w64-mingw32-g++ >/dev/null || ! command -v i686-w64-mingw32-widl >/dev/null ||
   ! command -v python3 >/dev/null || ! dpkg -s wine32:i386 >/dev/null 2>&1; then
  echo "installing mingw-w64 and Wine (log: $log)"
  {
    dpkg --add-architecture i386
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      wine wine32:i386 g++-mingw-w64-i686 mingw-w64-tools binutils-mingw-w64-i686 python3
  } >>"$log" 2>&1
fi
sdk=$out/sdk
idl_dir=$sdk/root/usr/include/wine/wine/windows
if [ ! -f "$idl_dir/oaidl.idl" ]; then
  mkdir -p "$sdk"
  (cd "$sdk" && apt-get download libwine-dev:i386 && dpkg -x libwine-dev_*.deb root) >>"$log" 2>&1
fi
wine_lib_dir=$(dirname "$(dpkg -L libwine:i386 | grep '/i386-windows/stdole2.tlb$')")

# ---- build
cmake -S windows -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/toolchain-i686-mingw.cmake" \
  -DWINE_IDL_DIR="$PWD/$idl_dir" -DWINE_LIB_DIR="$wine_lib_dir" >/dev/null
cmake --build "$out/cmake"
for file in ZEMOKLV_HE13A0401.dll veltra_refhost.dll com_test.exe; do cp "$out/cmake/$file" "$out/"; done

# The Linux side of the trace comparison: the same operations, component linked in.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S windows/trace -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$out/linux"
"$out/linux/linux_trace" >"$out/linux_trace.txt"

# Only system DLLs may be imported.
imports=$(i686-w64-mingw32-objdump -p "$out/ZEMOKLV_HE13A0401.dll" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')
for dll in $imports; do
  case "${dll,,}" in
    advapi32.dll|gdi32.dll|kernel32.dll|msvcrt.dll|ole32.dll|oleaut32.dll|user32.dll) ;;
    *) echo "ZEMOKLV_HE13A0401.dll imports $dll" >&2; exit 1 ;;
  esac
done
exports=$(i686-w64-mingw32-objdump -p "$out/ZEMOKLV_HE13A0401.dll" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -o '\[ *[0-9]*\] .*' | tr -s ' ' | tr '\n' ';')
if [ "$exports" != "[ 0] DllCanUnloadNow;[ 1] DllGetClassObject;[ 2] DllRegisterServer;[ 3] DllUnregisterServer;" ]; then
  echo "unexpected exports: $exports" >&2
  exit 1
fi

# ---- Wine, headless, in a prefix of its own
export WINEPREFIX=$PWD/$out/wineprefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >>"$log" 2>&1
  wineserver -w
fi
# The component lies in a folder whose path has blanks, as under Program Files.
install_dir="$out/Program Files/Kalvion DD"
mkdir -p "$install_dir"
cp "$out/ZEMOKLV_HE13A0401.dll" "$out/veltra_refhost.dll" "$install_dir/"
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
wine "$out/com_test.exe" "$component" "$folder" "$host" "$(winepath -w "$out/linux_trace.txt")"
wine regsvr32 /u /s "$component"
left=$(component_keys)
[ "$left" -eq 0 ] || { echo "regsvr32 /u left $left registry lines of the component" >&2; exit 1; }
[ "$(host_keys)" == "$host_before" ] || { echo "registering the component changed the host library's keys" >&2; exit 1; }
echo "registration round trip: nothing of the component left, the host library's keys unchanged"
wine regsvr32 /u /s "$host"
