# Writes a C++ source that holds each .sql file as a raw string literal.
# Called at build time: cmake -DOUT=<file.cpp> -DFILES="<a.sql>;<b.sql>" -P EmbedSql.cmake
# Each file becomes  const char* const vln::db::sqlfiles::<basename>.
set(_out "// Generated from db/sql at build time. Do not edit.\n")
string(APPEND _out "#include \"db/SqlFiles.h\"\n\nnamespace vln::db::sqlfiles {\n")
foreach(_f IN LISTS FILES)
  get_filename_component(_name ${_f} NAME_WE)
  file(READ ${_f} _text)
  string(FIND "${_text}" ")vlnsql\"" _clash)
  if(NOT _clash EQUAL -1)
    message(FATAL_ERROR "${_f} contains the raw-string delimiter")
  endif()
  string(APPEND _out "\nconst char* const ${_name} = R\"vlnsql(${_text})vlnsql\";\n")
endforeach()
string(APPEND _out "\n} // namespace vln::db::sqlfiles\n")
file(WRITE ${OUT}.tmp "${_out}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
