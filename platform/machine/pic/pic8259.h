// One 8259A programmable interrupt controller. Bus face: port index 0 (A0 = 0: ICW1, OCW2,
// OCW3, reads IRR / ISR / poll) and 1 (A0 = 1: ICW2-4, OCW1 = IMR); input lines IR0-IR7; the
// INT output through a callback. The controller never knows what is wired to it.
//
// Choices where the datasheet leaves room:
// - Edge-triggered (the PC-98 setting): a rising edge latches the request in IRR; the request
//   stays latched until acknowledged, even if the line falls first. In level mode (ICW1 bit 3)
//   IRR follows the line.
// - ICW1 clears IMR, ISR and IRR, selects IRR for reads, cancels special mask mode and gives IR7
//   the lowest priority.
// - During an acknowledge the INT output falls and then rises again if another request is still
//   eligible, so an edge-triggered master input behind it sees each request.
#pragma once
#include <cstdint>
#include <functional>

namespace pc98 {

class Pic8259 {
public:
    // After power-on the chip waits for ICW1; reads of port 0 return IRR.
    uint8_t read(int port_index);
    void write(int port_index, uint8_t value);

    void set_input(int line, bool level);
    bool output() const { return output_; }
    std::function<void(bool level)> on_output;

    // The interrupt acknowledge cycle: moves the highest-priority eligible request into ISR
    // (unless in automatic EOI mode) and returns its line. With no eligible request (it was
    // masked or withdrawn meanwhile) it answers IR7 and sets nothing, as the chip does.
    int acknowledge();
    uint8_t vector_for(int line) const { return uint8_t((icw2_ & 0xF8) | line); }
    // ICW3 of a master: lines that have a slave behind them.
    bool has_slave_on(int line) const { return (icw3_ >> line) & 1; }

    uint8_t irr() const { return irr_; }
    uint8_t isr() const { return isr_; }
    uint8_t imr() const { return imr_; }

private:
    enum class Expect { icw1, icw2, icw3, icw4, ready };

    void write_icw1(uint8_t value);
    void write_data(uint8_t value);
    void write_ocw2(uint8_t value);
    void write_ocw3(uint8_t value);
    void end_of_interrupt(int line, bool rotate);
    int highest_in_service() const;
    int eligible_request() const;  // the line the next acknowledge would take, or -1
    int priority_rank(int line) const { return (line - lowest_priority_ - 1) & 7; }  // 0 = first
    void update_output();

    Expect expect_ = Expect::icw1;
    bool single_ = true;
    bool need_icw4_ = false;
    bool level_triggered_ = false;
    bool auto_eoi_ = false;
    bool special_fully_nested_ = false;
    bool rotate_on_auto_eoi_ = false;
    bool special_mask_ = false;
    bool read_isr_ = false;
    bool poll_pending_ = false;
    uint8_t icw2_ = 0;
    uint8_t icw3_ = 0;
    uint8_t icw4_ = 0;
    uint8_t irr_ = 0;
    uint8_t isr_ = 0;
    uint8_t imr_ = 0;
    uint8_t lines_ = 0;  // current input levels
    int lowest_priority_ = 7;
    bool output_ = false;
};

} // namespace pc98
