# Embeds every file below a folder into a target's read-only data. The files are
# reachable at run time through orvane::embedded_file("relative/path").
function(orvane_embed_folder target folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
  list(SORT files)
  set(out ${CMAKE_BINARY_DIR}/generated/embedded_files.cpp)
  set(text "// Generated at configure time: embedded data files.\n#include \"util/embedded.h\"\n\n")
  set(entries "")
  set(i 0)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${folder} ${f})
    string(APPEND text
      "__asm__(\".section .rodata\\n.balign 16\\n.local orvane_embed_${i}_begin\\n.local orvane_embed_${i}_end\\n"
      "orvane_embed_${i}_begin:\\n.incbin \\\"${f}\\\"\\norvane_embed_${i}_end:\\n.byte 0\\n.previous\\n\");\n"
      "extern \"C\" const char orvane_embed_${i}_begin[];\nextern \"C\" const char orvane_embed_${i}_end[];\n")
    string(APPEND entries
      "    {\"${rel}\", std::string_view(orvane_embed_${i}_begin, static_cast<std::size_t>(orvane_embed_${i}_end - orvane_embed_${i}_begin))},\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND text "\nnamespace orvane {\n\nstd::string_view embedded_file(std::string_view name) {\n"
    "  struct Entry { std::string_view name; std::string_view data; };\n"
    "  static const Entry entries[] = {\n${entries}    {\"\", {}}\n  };\n"
    "  for (const Entry& e : entries) {\n    if (!e.name.empty() && e.name == name) return e.data;\n  }\n"
    "  return {};\n}\n\n}  // namespace orvane\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()
