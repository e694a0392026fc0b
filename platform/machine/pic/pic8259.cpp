#include "platform/machine/pic/pic8259.h"

namespace pc98 {

namespace {
constexpr uint8_t bit(int line) { return uint8_t(1u << line); }
}

uint8_t Pic8259::read(int port_index) {
    if (port_index != 0) return imr_;
    if (poll_pending_) {
        // A poll read is an acknowledge: bit 7 says whether there was a request, bits 2-0 which.
        poll_pending_ = false;
        if (eligible_request() < 0) return 0;
        return uint8_t(0x80 | acknowledge());
    }
    return read_isr_ ? isr_ : irr_;
}

void Pic8259::write(int port_index, uint8_t value) {
    if (port_index != 0)
        write_data(value);
    else if (value & 0x10)
        write_icw1(value);
    else if (value & 0x08)
        write_ocw3(value);
    else
        write_ocw2(value);
    update_output();
}

void Pic8259::write_icw1(uint8_t value) {
    need_icw4_ = value & 0x01;
    single_ = value & 0x02;
    level_triggered_ = value & 0x08;
    // Without ICW4 its functions are all off; ICW3 is rewritten or unused.
    icw3_ = 0;
    icw4_ = 0;
    auto_eoi_ = special_fully_nested_ = rotate_on_auto_eoi_ = false;
    special_mask_ = read_isr_ = poll_pending_ = false;
    irr_ = isr_ = imr_ = 0;
    if (level_triggered_) irr_ = lines_;
    lowest_priority_ = 7;
    expect_ = Expect::icw2;
}

void Pic8259::write_data(uint8_t value) {
    switch (expect_) {
    case Expect::icw2:
        icw2_ = value;  // bits 7-3: vector base in 8086 mode
        expect_ = single_ ? (need_icw4_ ? Expect::icw4 : Expect::ready) : Expect::icw3;
        return;
    case Expect::icw3:
        icw3_ = value;  // master: lines with a slave; slave: its own id
        expect_ = need_icw4_ ? Expect::icw4 : Expect::ready;
        return;
    case Expect::icw4:
        // Bit 0 (8086 mode) is assumed; bits 3-2 (buffered master / slave) drive nothing here.
        icw4_ = value;
        auto_eoi_ = value & 0x02;
        special_fully_nested_ = value & 0x10;
        expect_ = Expect::ready;
        return;
    case Expect::icw1:  // not initialised: the mask register still takes the byte
    case Expect::ready:
        imr_ = value;
        return;
    }
}

void Pic8259::write_ocw2(uint8_t value) {
    const int level = value & 7;
    switch (value >> 5) {  // R, SL, EOI
    case 0: rotate_on_auto_eoi_ = false; break;
    case 1: end_of_interrupt(highest_in_service(), false); break;  // 20h: non-specific EOI
    case 2: break;                                                 // no operation
    case 3: end_of_interrupt(level, false); break;                 // 60h + n: specific EOI
    case 4: rotate_on_auto_eoi_ = true; break;
    case 5: end_of_interrupt(highest_in_service(), true); break;
    case 6: lowest_priority_ = level; break;                       // set priority
    case 7: end_of_interrupt(level, true); break;
    }
}

void Pic8259::write_ocw3(uint8_t value) {
    if (value & 0x02) read_isr_ = value & 0x01;  // 0Ah: IRR, 0Bh: ISR on the next reads
    poll_pending_ = value & 0x04;
    if (value & 0x40) special_mask_ = value & 0x20;
}

void Pic8259::end_of_interrupt(int line, bool rotate) {
    if (line < 0) return;  // nothing in service: the command has no effect
    isr_ &= uint8_t(~bit(line));
    if (rotate) lowest_priority_ = line;
}

int Pic8259::highest_in_service() const {
    for (int rank = 0; rank < 8; ++rank) {
        int line = (lowest_priority_ + 1 + rank) & 7;
        if (isr_ & bit(line)) return line;
    }
    return -1;
}

int Pic8259::eligible_request() const {
    // Fully nested: walk from the highest priority down; a line in service blocks itself and
    // everything below it. Special fully nested mode lets a new request through on an in-service
    // line that has a slave behind it (the slave's higher request; its own controller ranks it);
    // special mask mode lets in-service lines block nothing.
    const uint8_t requests = irr_ & uint8_t(~imr_);
    if (requests == 0) return -1;  // the common case: the walk below would find nothing
    for (int rank = 0; rank < 8; ++rank) {
        int line = (lowest_priority_ + 1 + rank) & 7;
        bool in_service = (isr_ & bit(line)) && !special_mask_;
        const bool nests = special_fully_nested_ && has_slave_on(line);
        if (in_service && !nests) return -1;
        if (requests & bit(line)) return line;
        if (in_service) return -1;
    }
    return -1;
}

int Pic8259::acknowledge() {
    const int line = eligible_request();
    if (output_) {
        output_ = false;
        if (on_output) on_output(false);
    }
    if (line < 0) {
        update_output();
        return 7;
    }
    if (!level_triggered_) irr_ &= uint8_t(~bit(line));
    if (!auto_eoi_)
        isr_ |= bit(line);
    else if (rotate_on_auto_eoi_)
        lowest_priority_ = line;
    update_output();
    return line;
}

void Pic8259::set_input(int line, bool level) {
    const uint8_t b = bit(line & 7);
    const bool was = lines_ & b;
    if (level) {
        lines_ |= b;
        if (!was || level_triggered_) irr_ |= b;
    } else {
        lines_ &= uint8_t(~b);
        if (level_triggered_) irr_ &= uint8_t(~b);
    }
    update_output();
}

void Pic8259::update_output() {
    const bool level = eligible_request() >= 0;
    if (level == output_) return;
    output_ = level;
    if (on_output) on_output(level);
}

} // namespace pc98
