# Embeds every file below a folder into a target's read-only data. The files are
# reachable at run time through orvane::embedded_file("relative/path").
#
# The bytes are pulled in by the assembler (.incbin) from a generated assembly
# file of their own, so no section has to be restored afterwards: the same file
# assembles for ELF (Linux) and COFF (Windows).
enable_language(ASM)

function(orvane_embed_folder target folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
  list(SORT files)
  set(out ${CMAKE_BINARY_DIR}/generated/embedded_files.cpp)
  set(asm_out ${CMAKE_BINARY_DIR}/generated/embedded_files.S)
  string(CONCAT asm "/* Generated at configure time: the bytes of the embedded data files. */\n"
    "#if defined(_WIN32)\n  .section .rdata,\"dr\"\n#else\n  .section .rodata\n#endif\n")
  set(text "// Generated at configure time: embedded data files.\n#include \"util/embedded.h\"\n\n")
  set(entries "")
  set(i 0)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${folder} ${f})
    foreach(edge begin end)
      string(APPEND asm "  .globl orvane_embed_${i}_${edge}\n"
        "#if defined(__ELF__)\n  .hidden orvane_embed_${i}_${edge}\n#endif\n")
    endforeach()
    string(APPEND asm "  .balign 16\norvane_embed_${i}_begin:\n  .incbin \"${f}\"\n"
      "orvane_embed_${i}_end:\n  .byte 0\n")
    string(APPEND text
      "extern \"C\" const char orvane_embed_${i}_begin[];\nextern \"C\" const char orvane_embed_${i}_end[];\n")
    string(APPEND entries
      "    {\"${rel}\", std::string_view(orvane_embed_${i}_begin, static_cast<std::size_t>(orvane_embed_${i}_end - orvane_embed_${i}_begin))},\n")
    math(EXPR i "${i} + 1")
  endforeach()
  # No executable stack for the objects linked with this one.
  string(APPEND asm "#if defined(__ELF__)\n  .section .note.GNU-stack,\"\",%progbits\n#endif\n")
  string(APPEND text "\nnamespace orvane {\n\nstd::string_view embedded_file(std::string_view name) {\n"
    "  struct Entry { std::string_view name; std::string_view data; };\n"
    "  static const Entry entries[] = {\n${entries}    {\"\", {}}\n  };\n"
    "  for (const Entry& e : entries) {\n    if (!e.name.empty() && e.name == name) return e.data;\n  }\n"
    "  return {};\n}\n\n}  // namespace orvane\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
  file(CONFIGURE OUTPUT ${asm_out} CONTENT "${asm}" @ONLY)
  target_sources(${target} PRIVATE ${out} ${asm_out})
  set_source_files_properties(${asm_out} PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()
