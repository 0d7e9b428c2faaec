/* The demo game's cartridge: everything from address 0, as the console maps it. */
OUTPUT_FORMAT("elf32-m68k")
ENTRY(start)
SECTIONS
{
    . = 0;
    .text : { *(.text) }
    /DISCARD/ : { *(.data) *(.bss) *(.note*) *(.comment) }
}
