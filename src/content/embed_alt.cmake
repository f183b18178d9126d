# Writes OUT, a C++ source holding the text of IN as issueArtDescriptions().
file(READ ${IN} text)
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REPLACE "\n" "\\n\"\n    \"" text "${text}")
file(WRITE ${OUT} "// Generated from alt.txt; do not edit.\n#include \"content/art_descriptions.h\"\n\nnamespace arblex {\n\nconst char* issueArtDescriptions() {\n    return \"${text}\";\n}\n\n}  // namespace arblex\n")
