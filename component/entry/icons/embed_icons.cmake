# Writes the C++ source that holds the two icon files as constant bytes.
# Run as: cmake -DMANUFACTURER=a.ico -DDEVICE=b.ico -DOUTPUT=out.cpp -P embed_icons.cmake
#
# Each file must be an icon with one 24-bit image of the size the component
# promises (32 x 32 for the maker, 48 x 48 for the device), laid out as a
# Windows icon resource holds it; anything else stops the build here rather
# than at the first picture a host asks for.

# The little-endian unsigned number of `size` bytes at byte `offset` of `hex`.
function(read_le hex offset size out_var)
  set(value "")
  math(EXPR last "${size} - 1")
  foreach(i RANGE ${last})
    math(EXPR at "(${offset} + ${last} - ${i}) * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    string(APPEND value "${byte}")
  endforeach()
  math(EXPR value "0x${value}")
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

function(check_field file what actual expected)
  if(NOT actual EQUAL expected)
    message(FATAL_ERROR "${file}: ${what} is ${actual}, expected ${expected}")
  endif()
endfunction()

# Checks `file` and returns its bytes as C++ initialiser text.
function(icon_bytes file pixels out_var)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "icon file not found: ${file}")
  endif()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR file_size "${hex_length} / 2")

  # Image data: BITMAPINFOHEADER, colour rows of 3 bytes a pixel, mask rows of
  # 1 bit a pixel, each row padded to 4 bytes.
  math(EXPR colour_row "(24 * ${pixels} + 31) / 32 * 4")
  math(EXPR mask_row "(${pixels} + 31) / 32 * 4")
  math(EXPR image_size "40 + ${pixels} * (${colour_row} + ${mask_row})")
  math(EXPR expected_size "6 + 16 + ${image_size}")
  check_field("${file}" "the file size" ${file_size} ${expected_size})

  # ICONDIR: reserved, type 1 (icon), one image.
  foreach(field "reserved;0;2;0" "type;2;2;1" "image count;4;2;1"
                # ICONDIRENTRY
                "width;6;1;${pixels}" "height;7;1;${pixels}" "palette size;8;1;0"
                "planes;10;2;1" "bits per pixel;12;2;24"
                "image data size;14;4;${image_size}" "image data offset;18;4;22"
                # BITMAPINFOHEADER: the height counts the colour and mask bitmaps.
                "header size;22;4;40" "bitmap width;26;4;${pixels}"
                "bitmap height;30;4;${pixels} * 2" "bitmap planes;34;2;1"
                "bitmap bits per pixel;36;2;24" "compression;38;4;0")
    list(GET field 0 name)
    list(GET field 1 offset)
    list(GET field 2 size)
    list(GET field 3 expected)
    math(EXPR expected "${expected}")
    read_le("${hex}" ${offset} ${size} actual)
    check_field("${file}" "the ${name}" ${actual} ${expected})
  endforeach()

  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
  string(STRIP "${bytes}" bytes)
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

foreach(required MANUFACTURER DEVICE OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_icons.cmake needs -D${required}=...")
  endif()
endforeach()

icon_bytes("${MANUFACTURER}" 32 manufacturer_bytes)
icon_bytes("${DEVICE}" 48 device_bytes)

# Constant bytes only: no code runs when the library is loaded.
file(WRITE "${OUTPUT}" "// Generated from the icon files by embed_icons.cmake; do not edit.
#include \"entry/icons.hpp\"

namespace veltra::entry::icons {
namespace {

constexpr std::uint8_t kManufacturer[] = {
    ${manufacturer_bytes}
};

constexpr std::uint8_t kDevice[] = {
    ${device_bytes}
};

}  // namespace

std::span<const std::uint8_t> Manufacturer() { return kManufacturer; }
std::span<const std::uint8_t> Device() { return kDevice; }

}  // namespace veltra::entry::icons
")
