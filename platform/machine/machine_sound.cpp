// The sound hardware on the machine: the 86 board (its sound chip's SSG and its PCM unit) on the
// port map with its interrupt line, the beeper's speaker, and the output that renders them
// (sound_output.h), in machine time.
#include <cstdio>
#include <cstdlib>

#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

namespace pc98 {
namespace {

// The controller line of each interrupt setting of the board: INT0, INT6, INT41, INT5.
constexpr int board_irq[4] = {3, 13, 10, 12};

constexpr uint16_t pcm_identity_port = 0xA460, pcm_volume_port = 0xA466, pcm_fifo_control_port = 0xA468,
                   pcm_dac_control_port = 0xA46A, pcm_fifo_port = 0xA46C;

} // namespace

void Machine::wire_sound()
{
    if (settings_.board86) {
        ssg_ = std::make_unique<SoundChip>(settings_.board86->interrupt);
        pcm86_ = std::make_unique<Pcm86>(settings_.board86->base);
        const int irq = board_irq[settings_.board86->interrupt & 3];
        pcm86_->request_changed = [this, irq](bool raised) { pics_.set_irq(irq, raised); };
        board_request_timer_ = scheduler_.add_timer([this](Ticks due, uint32_t) {
            pcm86_->advance_to(due);
            board_accessed();
        });
    }
}

void Machine::start_sound()
{
    sound_started_ = true;
    if (settings_.audio == "none" || !settings_.sound_output)
        return;
    const std::string audio = sound_file_ ? "wav:" + sound_file_->temporary_path() : settings_.audio;
    SoundOutputChoice choice = settings_.sound_output(audio, {speaker_, ssg_.get(), pcm86_.get()});
    if (!choice.error.empty()) {
        // A sound file asked for and not written would be a failure reported as success: the
        // program ends here, before anything plays, what it has printed so far kept.
        console_.flush();
        std::fprintf(stderr, "pc98: %s\n", choice.error.c_str());
        throw ProgramEnd{1};
    }
    if (!choice.note.empty())
        notes_.once(choice.note);
    if (!choice.output)
        return;  // silence needs no rendering
    sound_output_ = std::move(choice.output);
    render_timer_ = scheduler_.add_timer([this](Ticks due, uint32_t) { render_sound(due); });
    scheduler_.schedule_periodic(render_timer_, now() + render_period, Period{render_period, 1});
    render_sound(now());  // the silence so far
}

// The board's ports, at its base (188h or 288h): the sound chip's address/status and data
// ports at base and base + 2, and the PCM unit at A460h-A46Ch. The sound chip is reached only
// at the board's own base: with the board at 288h nothing answers at 188h. While the identity
// port's bit 1 masks the sound chip, its ports read FFh and drop writes.
void Machine::wire_board86_ports()
{
    // Where the board may sit and does not, nothing answers: reading an empty slot (FFh) is what
    // every probe for the board does, so it is not noted.
    for (uint16_t port : {uint16_t(0x188), uint16_t(0x18A), uint16_t(0x288), uint16_t(0x28A)})
        map_ports(port, port, [](uint16_t) { return uint8_t(0xFF); }, [](uint16_t, uint8_t) {});
    map_ports(pcm_identity_port, pcm_fifo_port, [](uint16_t) { return uint8_t(0xFF); }, [](uint16_t, uint8_t) {});
    if (!settings_.board86)
        return;
    const uint16_t base = settings_.board86->base;
    map_ports(base, base,
              [this](uint16_t) { return pcm86_->sound_chip_masked() ? uint8_t(0xFF) : ssg_->read_status(); },
              [this](uint16_t, uint8_t v) {
                  sound_touched();
                  if (!pcm86_->sound_chip_masked())
                      ssg_->write_address(v);
              });
    map_ports(uint16_t(base + 2), uint16_t(base + 2),
              [this](uint16_t) { return pcm86_->sound_chip_masked() ? uint8_t(0xFF) : ssg_->read_data(); },
              [this](uint16_t, uint8_t v) {
                  sound_touched();
                  if (!pcm86_->sound_chip_masked())
                      ssg_->write_data(now(), v);
              });

    map_ports(pcm_identity_port, pcm_identity_port, [this](uint16_t) { return pcm86_->read_identity(); },
              [this](uint16_t, uint8_t v) {
                  sound_touched();
                  pcm86_->write_identity(v);
              });
    map_ports(pcm_volume_port, pcm_volume_port,
              [this](uint16_t) {
                  uint8_t v = pcm86_->read_status(now());
                  board_accessed();
                  return v;
              },
              [this](uint16_t, uint8_t v) {
                  sound_touched();
                  pcm86_->write_volume(now(), v);
                  board_accessed();
              });
    map_ports(pcm_fifo_control_port, pcm_fifo_control_port,
              [this](uint16_t) {
                  uint8_t v = pcm86_->read_fifo_control(now());
                  board_accessed();
                  return v;
              },
              [this](uint16_t, uint8_t v) {
                  sound_touched();
                  pcm86_->write_fifo_control(now(), v);
                  board_accessed();
              });
    map_ports(pcm_dac_control_port, pcm_dac_control_port, [this](uint16_t) { return pcm86_->read_dac_control(); },
              [this](uint16_t, uint8_t v) {
                  sound_touched();
                  pcm86_->write_dac_control(now(), v);
                  board_accessed();
              });
    map_ports(pcm_fifo_port, pcm_fifo_port, nullptr, [this](uint16_t, uint8_t v) {
        sound_touched();
        pcm86_->write_fifo(now(), v);
        board_accessed();
    });
}

void Machine::board_accessed()
{
    if (auto due = pcm86_->next_request_time())
        scheduler_.schedule(board_request_timer_, *due);
    else
        scheduler_.cancel(board_request_timer_);
}

// Every level change up to `time` has been reported (the chips' edges are events before this
// one); the board and the sound chip catch up, then the output renders.
void Machine::render_sound(Ticks time)
{
    if (pcm86_) {
        pcm86_->advance_to(time);
        board_accessed();
    }
    if (ssg_)
        ssg_->advance_to(time);
    sound_output_->render_until(time);
}

void Machine::finish_sound()
{
    if (!sound_output_)
        return;
    render_sound(now());
    sound_output_->finish();
}

} // namespace pc98
