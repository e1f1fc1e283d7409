/* Section layout of a plug-in: code, its records in one writable data section, the export
   directory, the bitmaps and the relocations. No import directory, no constructor lists and
   no unwind tables: a plug-in calls nothing but the host and runs nothing before the host's
   first call. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + (__section_alignment__ < 0x1000 ? . : __section_alignment__) : { *(.text) *(.text.*) *(.text$*) }
  .data BLOCK(__section_alignment__) : { *(.data) *(.data.*) *(.data$*) *(.bss) *(.bss.*) *(COMMON) }
  .rdata BLOCK(__section_alignment__) : { *(.rdata) *(.rdata.*) *(.rdata$*) *(.rodata) *(.rodata.*) }
  .edata BLOCK(__section_alignment__) : { *(.edata) }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4) { KEEP(*(.rsrc)) KEEP(*(.rsrc$*)) }
  .reloc BLOCK(__section_alignment__) : { *(.reloc) }
  /DISCARD/ : { *(.ctors) *(.dtors) *(.eh_frame) *(.comment) *(.note*) *(.debug*) *(.drectve) }
}
