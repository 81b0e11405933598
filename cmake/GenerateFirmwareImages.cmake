# Script mode: writes OUT/firmware_images.qrc and OUT/firmware_images.cpp for
# the files FILES (separated by "|"), or every "*.bin" of DIR when FILES is
# empty.
string(REPLACE "|" ";" FILES "${FILES}")
if(NOT FILES)
  file(GLOB FILES "${DIR}/*.bin")
endif()
list(SORT FILES)
file(MAKE_DIRECTORY "${OUT}")
set(qrc "<RCC>\n  <qresource prefix=\"/firmware\">\n")
set(rows "")
foreach(image IN LISTS FILES)
  get_filename_component(name "${image}" NAME)
  file(SHA1 "${image}" digest)
  if(SPOIL AND name STREQUAL SPOIL)
    string(SUBSTRING "${digest}" 1 39 tail)
    if(digest MATCHES "^0")
      set(digest "1${tail}")
    else()
      set(digest "0${tail}")
    endif()
  endif()
  string(APPEND qrc "    <file alias=\"${name}\">${image}</file>\n")
  string(APPEND rows "    {QStringLiteral(\":/firmware/${name}\"), QByteArray::fromHex(\"${digest}\")},\n")
endforeach()
string(APPEND qrc "  </qresource>\n</RCC>\n")
set(cpp "// Generated from the firmware images of the build; do not edit.
#include \"services/BuiltInFirmwareImages.h\"

namespace {

const bool registered = [] {
  registerBuiltInFirmwareImages({
${rows}  });
  return true;
}();

}  // namespace
")
# Unchanged contents keep their time stamps, so nothing rebuilds needlessly.
foreach(kind qrc cpp)
  set(path "${OUT}/firmware_images.${kind}")
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL "${${kind}}")
    file(WRITE "${path}" "${${kind}}")
  endif()
endforeach()
