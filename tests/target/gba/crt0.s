@ Start-up code of the GBA test program: the cartridge starts here in ARM state. The
@ 192-byte header after the first branch is left zero and filled by pixmill-target header.
    .section .crt0, "ax"
    .arm
    .global _start
_start:
    b       reset
    .fill   188, 1, 0

reset:
    ldr     sp, =__stack_top
    @ initialised data: from its place in the cartridge to its place in RAM, a word at a time
    ldr     r0, =__data_load
    ldr     r1, =__data_start
    ldr     r2, =__data_end
1:  cmp     r1, r2
    ldrlo   r3, [r0], #4
    strlo   r3, [r1], #4
    blo     1b
    @ zeroed data
    ldr     r1, =__bss_start
    ldr     r2, =__bss_end
    mov     r3, #0
2:  cmp     r1, r2
    strlo   r3, [r1], #4
    blo     2b
    ldr     r0, =main
    mov     lr, pc
    bx      r0
3:  b       3b
    .pool
