// INT 10h, the video BIOS: mode setting (the VGA's modes on a colour
// display, mode 7 on a mono one) with the ROM fonts that give a text mode 28
// or 50 rows, cursor position and shape, page selection, window scrolling and
// clearing, character output. Text output works on the text modes' memory.
#include "sim/devices/bios_data_area.h"
#include "sim/firmware/services.h"

namespace sim {

namespace {

// Where the text page of the machine's display adaptor starts.
uint16_t video_segment(const Machine& machine) {
    return machine.config().pc.video == VideoKind::Mono ? kVideoSegmentMono : kVideoSegmentColour;
}

constexpr uint8_t kPageCount = 8;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kDefaultAttribute = 0x07;

// AL bit 7 of AH=00h: keep the display memory as it is.
constexpr uint8_t kKeepMemoryBit = 0x80;
// A VGA text mode has 400 scan lines; the ROM font's height sets the rows.
constexpr uint16_t kTextScanLines = 400;
constexpr uint16_t kGraphicsSegment = 0xA000;
constexpr uint32_t kGraphicsBytes = 0x10000;

// What AH=00h sets up for each mode: columns and rows as the BIOS data area
// reports them, the bytes of one display page, and where the display memory
// lies.
struct ModeLayout {
    uint8_t mode;
    bool text;
    uint8_t columns;
    uint8_t rows;
    uint16_t page_bytes;
    uint16_t segment;
    uint32_t memory_bytes;  // cleared by the mode set
};

constexpr ModeLayout kColourModes[] = {
    {0x00, true, 40, 25, 0x0800, kVideoSegmentColour, 0x8000},
    {0x01, true, 40, 25, 0x0800, kVideoSegmentColour, 0x8000},
    {0x02, true, 80, 25, 0x1000, kVideoSegmentColour, 0x8000},
    {0x03, true, 80, 25, 0x1000, kVideoSegmentColour, 0x8000},
    {0x04, false, 40, 25, 0x4000, kVideoSegmentColour, 0x8000},
    {0x05, false, 40, 25, 0x4000, kVideoSegmentColour, 0x8000},
    {0x06, false, 80, 25, 0x4000, kVideoSegmentColour, 0x8000},
    {0x0D, false, 40, 25, 0x2000, kGraphicsSegment, kGraphicsBytes},
    {0x0E, false, 80, 25, 0x4000, kGraphicsSegment, kGraphicsBytes},
    {0x0F, false, 80, 25, 0x8000, kGraphicsSegment, kGraphicsBytes},
    {0x10, false, 80, 25, 0x8000, kGraphicsSegment, kGraphicsBytes},
    {0x11, false, 80, 30, 0xA000, kGraphicsSegment, kGraphicsBytes},
    {0x12, false, 80, 30, 0xA000, kGraphicsSegment, kGraphicsBytes},
    {0x13, false, 40, 25, 0xFA00, kGraphicsSegment, kGraphicsBytes},
};
constexpr ModeLayout kMonoMode = {0x07, true, 80, 25, 0x1000, kVideoSegmentMono, 0x1000};

// The layout of `mode` on this display, or null when its BIOS has no such
// mode (an MDA has only mode 7, a VGA has no mode 7 on a colour monitor).
const ModeLayout* mode_layout(const Machine& machine, uint8_t mode) {
    if (machine.config().pc.video == VideoKind::Mono)
        return mode == kMonoMode.mode ? &kMonoMode : nullptr;
    for (const ModeLayout& layout : kColourModes) {
        if (layout.mode == mode) return &layout;
    }
    return nullptr;
}

// The BIOS data area as the video BIOS reads it (no processor time: ROM code).
struct VideoBios {
    Machine& machine;

    uint8_t* bda() { return machine.memory() + (static_cast<uint32_t>(kBdaSegment) << 4); }
    uint16_t bda_word(uint16_t offset) {
        return static_cast<uint16_t>(bda()[offset] | (bda()[offset + 1] << 8));
    }
    void set_bda_word(uint16_t offset, uint16_t value) {
        bda()[offset] = static_cast<uint8_t>(value & 0xFF);
        bda()[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    uint16_t columns() {
        const uint16_t value = bda_word(kBdaColumns);
        return value == 0 ? kTextColumns : value;
    }
    uint16_t rows() { return static_cast<uint16_t>(bda()[kBdaRowsMinusOne] + 1); }
    uint16_t page_size() { return bda_word(kBdaPageSize); }
    uint8_t active_page() { return bda()[kBdaActivePage]; }

    uint32_t cell_address(uint8_t page, uint16_t row, uint16_t column) {
        const uint16_t offset =
            static_cast<uint16_t>(page * page_size() + (row * columns() + column) * kCellBytes);
        return Machine::linear_address(video_segment(machine), offset);
    }
    void put_cell(uint8_t page, uint16_t row, uint16_t column, uint8_t character,
                  uint8_t attribute) {
        const uint32_t address = cell_address(page, row, column);
        machine.memory()[address] = character;
        machine.memory()[(address + 1) & kAddressMask] = attribute;
    }
    void get_cursor(uint8_t page, uint8_t& row, uint8_t& column) {
        const uint16_t position =
            bda_word(static_cast<uint16_t>(kBdaCursorPositions + 2 * (page % kPageCount)));
        row = reg_high(position);
        column = reg_low(position);
    }
    void set_cursor(uint8_t page, uint8_t row, uint8_t column) {
        page %= kPageCount;
        set_bda_word(static_cast<uint16_t>(kBdaCursorPositions + 2 * page),
                     static_cast<uint16_t>((row << 8) | column));
        if (page == active_page()) update_crtc_cursor();
    }
    void update_crtc_cursor() {
        uint8_t row = 0;
        uint8_t column = 0;
        get_cursor(active_page(), row, column);
        const uint16_t cell =
            static_cast<uint16_t>(bda_word(kBdaPageOffset) / kCellBytes + row * columns() + column);
        machine.crtc().set_crtc_register(kCrtcCursorHigh, static_cast<uint8_t>(cell >> 8));
        machine.crtc().set_crtc_register(kCrtcCursorLow, static_cast<uint8_t>(cell & 0xFF));
    }

    // AH=06h/07h: moves the window's rows up or down by `lines` (0 = all)
    // and fills the rows that come free with blanks in `attribute`.
    void scroll(bool up, uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right) {
        const uint16_t last_row = static_cast<uint16_t>(rows() - 1);
        const uint16_t last_column = static_cast<uint16_t>(columns() - 1);
        if (bottom > last_row) bottom = static_cast<uint8_t>(last_row);
        if (right > last_column) right = static_cast<uint8_t>(last_column);
        if (top > bottom || left > right) return;
        const uint16_t height = static_cast<uint16_t>(bottom - top + 1);
        if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
        const uint8_t page = active_page();
        uint8_t* memory = machine.memory();
        for (uint16_t i = 0; i < height; ++i) {
            const uint16_t row =
                up ? static_cast<uint16_t>(top + i) : static_cast<uint16_t>(bottom - i);
            const bool from_window = i + lines < height;
            const uint16_t source =
                up ? static_cast<uint16_t>(row + lines) : static_cast<uint16_t>(row - lines);
            for (uint16_t column = left; column <= right; ++column) {
                if (from_window) {
                    const uint32_t from = cell_address(page, source, column);
                    const uint32_t to = cell_address(page, row, column);
                    memory[to] = memory[from];
                    memory[(to + 1) & kAddressMask] = memory[(from + 1) & kAddressMask];
                } else {
                    put_cell(page, row, column, kBlank, attribute);
                }
            }
        }
    }

    // AH=0Eh: writes a character at the cursor and moves it on, obeying
    // bell, backspace, line feed and carriage return, scrolling at the bottom.
    void teletype(uint8_t page, uint8_t character) {
        uint8_t row = 0;
        uint8_t column = 0;
        get_cursor(page, row, column);
        switch (character) {
            case kBell:
                return;
            case kBackspace:
                if (column > 0) --column;
                break;
            case kCarriageReturn:
                column = 0;
                break;
            case kLineFeed:
                ++row;
                break;
            default: {
                const uint32_t address = cell_address(page, row, column);
                machine.memory()[address] = character;
                ++column;
                if (column >= columns()) {
                    column = 0;
                    ++row;
                }
                break;
            }
        }
        if (row >= rows()) {
            row = static_cast<uint8_t>(rows() - 1);
            const uint32_t address = cell_address(page, row, 0);
            const uint8_t attribute = machine.memory()[(address + 1) & kAddressMask];
            scroll(true, 1, attribute == 0 ? kDefaultAttribute : attribute, 0, 0,
                   static_cast<uint8_t>(rows() - 1), static_cast<uint8_t>(columns() - 1));
        }
        set_cursor(page, row, column);
    }

    // AH=00h: the mode's layout into the BIOS data area, page 0 at the start
    // of the display memory, every cursor home, the memory cleared (blank
    // cells in a text mode, zeros in a graphics mode) unless AL bit 7 is set.
    // A mode the display does not have is ignored, as the BIOS ignores it.
    void set_mode(uint8_t requested) {
        const uint8_t mode = static_cast<uint8_t>(requested & ~kKeepMemoryBit);
        const ModeLayout* layout = mode_layout(machine, mode);
        if (layout == nullptr) return;
        const bool mono = layout == &kMonoMode;
        bda()[kBdaVideoMode] = mode;
        set_bda_word(kBdaColumns, layout->columns);
        set_bda_word(kBdaPageSize, layout->page_bytes);
        set_bda_word(kBdaPageOffset, 0);
        bda()[kBdaActivePage] = 0;
        bda()[kBdaRowsMinusOne] = static_cast<uint8_t>(layout->rows - 1);
        set_bda_word(kBdaCharHeight, mono ? kCharHeightMono : kCharHeightColour);
        for (uint8_t page = 0; page < kPageCount; ++page) {
            set_bda_word(static_cast<uint16_t>(kBdaCursorPositions + 2 * page), 0);
        }
        const uint16_t shape = mono ? kCursorShapeMono : kCursorShapeColour;
        set_bda_word(kBdaCursorShape, shape);
        machine.crtc().set_crtc_register(kCrtcCursorStart, reg_high(shape));
        machine.crtc().set_crtc_register(kCrtcCursorEnd, reg_low(shape));
        machine.crtc().set_crtc_register(kCrtcStartHigh, 0);
        machine.crtc().set_crtc_register(kCrtcStartLow, 0);
        update_crtc_cursor();
        if ((requested & kKeepMemoryBit) != 0) return;
        uint8_t* memory = machine.memory();
        for (uint32_t offset = 0; offset < layout->memory_bytes; offset += kCellBytes) {
            const uint32_t address =
                Machine::linear_address(layout->segment, static_cast<uint16_t>(offset));
            memory[address] = layout->text ? reg_low(kBlankCell) : 0;
            memory[(address + 1) & kAddressMask] = layout->text ? reg_high(kBlankCell) : 0;
        }
    }

    // AH=11h AL=11h/12h/14h (and 01h/02h/04h): the 8x14, 8x8 or 8x16 ROM
    // font in a colour text mode; the rows follow from the 400 scan lines.
    void load_rom_font(uint8_t height) {
        const ModeLayout* layout = mode_layout(machine, bda()[kBdaVideoMode]);
        if (layout == nullptr || !layout->text || layout == &kMonoMode) return;
        const uint16_t font_rows = static_cast<uint16_t>(kTextScanLines / height);
        bda()[kBdaRowsMinusOne] = static_cast<uint8_t>(font_rows - 1);
        set_bda_word(kBdaCharHeight, height);
        set_bda_word(kBdaPageSize, static_cast<uint16_t>(font_rows * columns() * kCellBytes));
    }
};

// AL of AH=11h: which ROM font is loaded (10h up also reprograms the rows).
uint8_t rom_font_height(uint8_t function) {
    switch (function) {
        case 0x01:
        case 0x11:
            return 14;
        case 0x02:
        case 0x12:
            return 8;
        case 0x04:
        case 0x14:
            return 16;
        default:
            return 0;
    }
}

}  // namespace

bool bios_video_service(Machine& machine, DosProcess& /*dos*/, CpuRegisters& regs) {
    VideoBios bios{machine};
    const uint8_t function = reg_high(regs.ax);
    const uint8_t page = reg_high(regs.bx);
    switch (function) {
        case 0x00:  // set mode AL
            bios.set_mode(reg_low(regs.ax));
            return true;
        case 0x01:  // set cursor shape: CH start line, CL end line
            bios.set_bda_word(kBdaCursorShape, regs.cx);
            machine.crtc().set_crtc_register(kCrtcCursorStart, reg_high(regs.cx));
            machine.crtc().set_crtc_register(kCrtcCursorEnd, reg_low(regs.cx));
            return true;
        case 0x02:  // set cursor position: BH page, DH row, DL column
            bios.set_cursor(page, reg_high(regs.dx), reg_low(regs.dx));
            return true;
        case 0x03: {  // read cursor: DH row, DL column, CX shape
            uint8_t row = 0;
            uint8_t column = 0;
            bios.get_cursor(page, row, column);
            regs.dx = static_cast<uint16_t>((row << 8) | column);
            regs.cx = bios.bda_word(kBdaCursorShape);
            return true;
        }
        case 0x05: {  // select the active page AL
            const uint8_t new_page = static_cast<uint8_t>(reg_low(regs.ax) % kPageCount);
            bios.bda()[kBdaActivePage] = new_page;
            const uint16_t offset = static_cast<uint16_t>(new_page * bios.page_size());
            bios.set_bda_word(kBdaPageOffset, offset);
            machine.crtc().set_crtc_register(kCrtcStartHigh,
                                             static_cast<uint8_t>((offset / kCellBytes) >> 8));
            machine.crtc().set_crtc_register(kCrtcStartLow,
                                             static_cast<uint8_t>((offset / kCellBytes) & 0xFF));
            bios.update_crtc_cursor();
            return true;
        }
        case 0x06:  // scroll up / clear: AL lines, BH attribute, CX top left, DX bottom right
        case 0x07:  // scroll down
            bios.scroll(function == 0x06, reg_low(regs.ax), reg_high(regs.bx), reg_high(regs.cx),
                        reg_low(regs.cx), reg_high(regs.dx), reg_low(regs.dx));
            return true;
        case 0x08: {  // read character and attribute at the cursor of page BH
            uint8_t row = 0;
            uint8_t column = 0;
            bios.get_cursor(page, row, column);
            const uint32_t address = bios.cell_address(page, row, column);
            regs.ax = static_cast<uint16_t>((machine.memory()[(address + 1) & kAddressMask] << 8) |
                                            machine.memory()[address]);
            return true;
        }
        case 0x09:    // write character AL with attribute BL, CX times, cursor unmoved
        case 0x0A: {  // write character AL only
            uint8_t row = 0;
            uint8_t column = 0;
            bios.get_cursor(page, row, column);
            uint32_t cell = static_cast<uint32_t>(row) * bios.columns() + column;
            const uint32_t cells = static_cast<uint32_t>(bios.rows()) * bios.columns();
            for (uint16_t i = 0; i < regs.cx && cell < cells; ++i, ++cell) {
                const uint16_t r = static_cast<uint16_t>(cell / bios.columns());
                const uint16_t c = static_cast<uint16_t>(cell % bios.columns());
                const uint32_t address = bios.cell_address(page, r, c);
                machine.memory()[address] = reg_low(regs.ax);
                if (function == 0x09)
                    machine.memory()[(address + 1) & kAddressMask] = reg_low(regs.bx);
            }
            return true;
        }
        case 0x11: {  // character generator: load a ROM font (BL block 0)
            const uint8_t height = rom_font_height(reg_low(regs.ax));
            if (height == 0) return unhandled_function(machine, kVideoInterrupt, regs);
            bios.load_rom_font(height);
            return true;
        }
        case 0x0E:  // teletype output of AL on the active page
            bios.teletype(bios.active_page(), reg_low(regs.ax));
            return true;
        case 0x0F:  // current mode: AL mode, AH columns, BH page
            regs.ax = static_cast<uint16_t>((bios.columns() << 8) | bios.bda()[kBdaVideoMode]);
            set_reg_high(regs.bx, bios.active_page());
            return true;
        default:
            return unhandled_function(machine, kVideoInterrupt, regs);
    }
}

void set_start_video_mode(Machine& machine) {
    const PcConfig& pc = machine.config().pc;
    if (pc.video == VideoKind::Mono) return;
    VideoBios bios{machine};
    if (pc.video_mode != kVideoModeColourText) bios.set_mode(pc.video_mode);
    if (pc.text_rows != kTextRows)
        bios.load_rom_font(static_cast<uint8_t>(kTextScanLines / pc.text_rows));
}

}  // namespace sim
