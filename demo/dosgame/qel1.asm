; SPDX-License-Identifier: GPL-2.0-or-later
; The page's demo game: a small DOS program that shows the sound card it was given (the BLASTER
; variable and the config.ini beside it) on its text screen, writes the same to PLAYED.TXT and
; waits for a key. Assembled with nasm -f bin into an MZ executable of one segment.
cpu 8086

section header start=0
header:
  db "MZ"
  dw file_bytes % 512           ; bytes in the last page
  dw (file_bytes + 511) / 512   ; pages
  dw 0                          ; relocations
  dw header_paras
  dw 0x0100                     ; paragraphs needed beyond the image (4 KB for the stack)
  dw 0x0100
  dw 0                          ; SS, relative to the image
  dw stack_top                  ; SP
  dw 0                          ; checksum
  dw start                      ; IP
  dw 0                          ; CS, relative to the image
  dw 0x1c                       ; relocation table
  dw 0                          ; overlay
  times 32 - ($ - header) db 0
header_paras equ 2

section .text follows=header vstart=0
start:
  mov ax, cs
  mov ds, ax
  mov [psp], es
  mov ax, 0x0003                ; 80 x 25 text, cleared
  int 0x10

  ; BLASTER= in the environment block, whose segment the PSP holds at 2Ch.
  mov es, [es:0x2c]
  xor di, di
.variable:
  cmp byte [es:di], 0
  je .no_blaster
  mov si, blaster_key
  mov bx, di
  mov cx, blaster_key_bytes
.compare:
  mov al, [es:bx]
  cmp al, [si]
  jne .next
  inc bx
  inc si
  loop .compare
  mov si, value_buffer          ; the value, up to its zero byte
.copy:
  mov al, [es:bx]
  or al, al
  jz .copied
  mov [si], al
  inc si
  inc bx
  cmp si, value_buffer + value_room
  jb .copy
.copied:
  mov [value_end], si
  jmp .found
.next:
  mov al, [es:di]               ; skip to the next variable
  inc di
  or al, al
  jnz .next
  jmp .variable
.no_blaster:
  mov si, value_buffer
  mov di, not_set
.unset:
  mov al, [di]
  or al, al
  jz .unset_done
  mov [si], al
  inc si
  inc di
  jmp .unset
.unset_done:
  mov [value_end], si
.found:
  push ds
  pop es

  ; The report: "BLASTER=value", then config.ini as it is.
  mov di, report
  mov si, blaster_key
  mov cx, blaster_key_bytes
  rep movsb
  mov si, value_buffer
  mov cx, [value_end]
  sub cx, si
  rep movsb
  mov si, config_title
  mov cx, config_title_bytes
  rep movsb
  mov [report_end], di

  mov ax, 0x3d00                ; open config.ini for reading
  mov dx, config_name
  int 0x21
  jc .no_config
  mov bx, ax
  mov ah, 0x3f
  mov cx, config_room
  mov dx, [report_end]
  int 0x21
  jc .read_failed
  add [report_end], ax
.read_failed:
  mov ah, 0x3e
  int 0x21
  jmp .reported
.no_config:
  mov di, [report_end]
  mov si, no_config
  mov cx, no_config_bytes
  rep movsb
  mov [report_end], di
.reported:

  mov bx, 1                     ; the screen
  call write_report
  mov ah, 0x3c                  ; the file
  xor cx, cx
  mov dx, played_name
  int 0x21
  jc .not_written
  mov bx, ax
  call write_report
  mov ah, 0x3e
  int 0x21
  mov dx, written
  jmp .say
.not_written:
  mov dx, not_written
.say:
  mov ah, 0x09
  int 0x21

  xor ax, ax                    ; any key ends the game
  int 0x16
  mov ax, 0x4c00
  int 0x21

; Writes the report to the handle in bx.
write_report:
  mov ah, 0x40
  mov dx, report
  mov cx, [report_end]
  sub cx, dx
  int 0x21
  ret

blaster_key: db "BLASTER="
blaster_key_bytes equ $ - blaster_key
not_set: db "(not set)", 0
config_title: db 13, 10, "CONFIG.INI:", 13, 10
config_title_bytes equ $ - config_title
no_config: db "(none)", 13, 10
no_config_bytes equ $ - no_config
config_name: db "CONFIG.INI", 0
played_name: db "PLAYED.TXT", 0
written: db "Written to PLAYED.TXT. Press a key to end.", 13, 10, "$"
not_written: db "PLAYED.TXT cannot be written. Press a key to end.", 13, 10, "$"

image_end:
file_bytes equ image_end - start + 32

section .bss follows=.text nobits
psp: resw 1
value_end: resw 1
report_end: resw 1
value_room equ 128
value_buffer: resb value_room
config_room equ 200
report: resb blaster_key_bytes + value_room + config_title_bytes + config_room + no_config_bytes
alignb 2
  resb 1024
stack_top:
