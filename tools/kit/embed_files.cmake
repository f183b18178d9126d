# Writes a C++ source holding files as byte arrays, for the kit's template.
#   cmake -DOUTPUT=out.cpp -DFILES="name=path;name=path" -P embed_files.cmake
set(arrays "")
set(entries "")
set(index 0)
foreach(pair ${FILES})
  string(FIND "${pair}" "=" at)
  string(SUBSTRING "${pair}" 0 ${at} name)
  math(EXPR from "${at} + 1")
  string(SUBSTRING "${pair}" ${from} -1 path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char file${index}[] = {\n${bytes}\n};\n")
  string(APPEND entries "    {\"${name}\", file${index}, sizeof file${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.partial" "// Generated from tools/kit/template; edit those files instead.\n"
  "#include \"template_files.h\"\n\nnamespace arblex::kit {\nnamespace {\n\n${arrays}\n}  // namespace\n\n"
  "const TemplateFile templateFiles[] = {\n${entries}};\nconst size_t templateFileCount = ${index};\n\n"
  "}  // namespace arblex::kit\n")
file(RENAME "${OUTPUT}.partial" "${OUTPUT}")
