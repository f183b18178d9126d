# Writes the Debian copyright file: the template with the project's MIT text
# and the font's CC BY-SA 4.0 text, as fonts-pc's own copyright file has it.
#   cmake -DTEMPLATE=... -DLICENSE=... -DFONT_COPYRIGHT=... -DOUT=... -P make_copyright.cmake
function(as_paragraph text out)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  string(REGEX REPLACE " +\n" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${LICENSE} mit)
as_paragraph("${mit}" MIT_TEXT)
set(CC_BY_SA_TEXT "License: CC-BY-SA-4.0\n https://creativecommons.org/licenses/by-sa/4.0/legalcode")
if(EXISTS ${FONT_COPYRIGHT})
  file(READ ${FONT_COPYRIGHT} font)
  # The licence paragraph: from its License line to the blank line that ends it.
  if(font MATCHES "\nLicense: CC-BY-SA-4.0[^\n]*\n(([ ][^\n]*\n)+)")
    set(CC_BY_SA_TEXT "License: CC-BY-SA-4.0\n${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\n$" "" CC_BY_SA_TEXT "${CC_BY_SA_TEXT}")
  endif()
endif()
configure_file(${TEMPLATE} ${OUT} @ONLY)
