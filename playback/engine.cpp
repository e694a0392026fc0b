// Starting, stopping and hooking the engine: the port sequences of the timer scheme and the
// board scheme, and the vectors they take over.
#include "playback/engine.h"

#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/real_mode.h"
#include "playback/board86_pcm.h"
#include "playback/device_board86.h"
#include "playback/devices.h"
#include "playback/engine_rates.h"
#include "playback/engine_state.h"
#include "playback/handlers.h"
#include "playback/interrupt_controller.h"

namespace playback {

EngineState engine;

namespace {

constexpr uint8_t timer_vector = 0x08;
constexpr uint8_t frame_vector = 0x0A;
constexpr uint16_t timer_control_port = 0x77;
constexpr uint16_t timer_counter0_port = 0x71;
constexpr uint16_t beeper_control_port = 0x3FDF;
constexpr uint16_t beeper_counter_port = 0x3FDB;
constexpr uint16_t retrace_reset_port = 0x64;

constexpr uint32_t clock_2_5mhz = 2457600;
constexpr uint32_t clock_2mhz = 1996800;

bool timer_scheme(OutputDevice device)
{
    return device == OutputDevice::Beeper || device == OutputDevice::Ssg;
}

void io_delay()
{
    pc98::out8(io_delay_port, 0);
    pc98::out8(io_delay_port, 0);
}

void write_master_mask(uint8_t clear, uint8_t set)
{
    const uint8_t mask = pc98::in8(master_mask_port);
    pc98::out8(master_mask_port, uint8_t((mask & ~clear) | set));
}


void set_up_voices(uint16_t handle)
{
    if (!engine.voices[0].block) {
        const pc98::FarPtr blocks = pc98::program_static_data(4 * block_size);
        const uint8_t* view = pc98::conventional_memory(blocks.segment, blocks.offset + 4 * block_size) + blocks.offset;
        for (int v = 0; v < 4; ++v) {
            Voice& voice = engine.voices[v];
            voice.block = reinterpret_cast<const int8_t*>(view + v * block_size);
            voice.block_move.length = block_size;
            voice.block_move.dest_handle = 0;
            voice.block_move.dest_offset =
                uint32_t(blocks.segment) << 16 | uint16_t(blocks.offset + v * block_size);
        }
    }
    for (Voice& voice : engine.voices)
        voice.block_move.source_handle = handle;
}

void program_interval_timer()
{
    pc98::out8(timer_control_port, 0x34);  // counter 0: low then high byte, mode 2
    io_delay();
    pc98::out8(timer_control_port, 0x50);  // counter 1: low byte only, mode 0
    io_delay();
    pc98::out8(timer_counter0_port, uint8_t(engine.timer_count));
    io_delay();
    pc98::out8(timer_counter0_port, uint8_t(engine.timer_count >> 8));
}

void start_board(uint16_t rate_step_bias)
{
    engine.board_rate_code = choose_board_rate_code(engine.sample_rate, rate_step_bias);
    engine.board_rate = board86_rate_table[engine.board_rate_code];
    engine.saved_fifo_control = pc98::in8(pcm_fifo_control_port);
    engine.saved_dac_control = pc98::in8(pcm_dac_control_port);
    board86_start(engine.board_rate_code, fifo_interrupt);
    const Board86Settings& board = board86_settings();
    const uint8_t mask = pc98::in8(board.mask_port);
    pc98::out8(board.mask_port, uint8_t(mask & ~board.mask_bit));
}

} // namespace

uint32_t timer_clock() { return (pc98::peek8(0x0000, 0x0501) & 0x80) ? clock_2mhz : clock_2_5mhz; }

void engine_reset() { engine = {}; }

void engine_start(uint16_t rate, uint16_t time_base, OutputDevice device, uint16_t rate_step_bias,
                  uint16_t handle)
{
    engine.xms_entry = xms::xms_find_entry();
    set_up_voices(handle);
    const bool timer_driven = timer_scheme(device);
    engine.timer_clock = timer_clock();
    engine.rate_accumulator = 0;
    engine.output_device = device;
    engine.sample_rate = playable_rate(rate, device, engine.timer_clock);
    engine.pending_output = device == OutputDevice::Ssg ? ssg_silent_levels : beeper_silent_width;
    engine.active_voices = 0;
    if (time_base == 0)
        time_base = 1000;  // tenths of a second, the program's only time base
    engine.tick_reload = timer_driven ? uint16_t(uint32_t(engine.sample_rate) * 100 / time_base) : 4;
    if (engine.tick_reload == 0)
        engine.tick_reload = 1;
    if (engine.tick_countdown == 0)
        engine.tick_countdown = engine.tick_reload;
    engine.timer_count = timer_driven ? uint16_t(engine.timer_clock / engine.sample_rate)
                                      : uint16_t(engine.timer_clock / 64 * 1600 / time_base);
    build_pulse_width_table(engine.timer_count);

    pc98::disable_interrupts();
    pc98::dos::set_vector(timer_vector, timer_driven ? sample_interrupt : tick_interrupt);
    write_master_mask(0x01, 0);  // IRQ 0 delivered
    if (device == OutputDevice::Beeper)
        beeper_on();
    else if (device == OutputDevice::Ssg)
        ssg_set_up();
    pc98::enable_interrupts();

    program_interval_timer();
    if (device == OutputDevice::Board86)
        start_board(rate_step_bias);
}

void engine_stop()
{
    beeper_off();
    pc98::disable_interrupts();
    write_master_mask(0, 0x01);  // IRQ 0 no longer delivered
    const bool slow_clock = engine.timer_clock == clock_2mhz;
    const uint16_t beep_count = slow_clock ? 998 : 1229;  // about 2 kHz
    pc98::out8(beeper_control_port, 0x7E);
    pc98::out8(beeper_counter_port, uint8_t(beep_count));
    pc98::out8(beeper_counter_port, uint8_t(beep_count >> 8));
    const uint16_t system_count = slow_clock ? 19968 : 24576;  // 100 Hz
    pc98::out8(timer_control_port, 0x36);
    pc98::out8(timer_counter0_port, uint8_t(system_count));
    pc98::out8(timer_counter0_port, uint8_t(system_count >> 8));
    pc98::enable_interrupts();
    if (engine.output_device == OutputDevice::Board86)
        board86_stop(engine.board_rate_code, engine.saved_dac_control, engine.saved_fifo_control);
}

void hook_frame_interrupt()
{
    engine.saved_frame_vector = pc98::dos::get_vector(frame_vector);
    pc98::dos::set_vector(frame_vector, frame_interrupt);
    pc98::disable_interrupts();
    engine.saved_master_mask = pc98::in8(master_mask_port);
    pc98::out8(master_mask_port, uint8_t(engine.saved_master_mask & ~0x04));  // IRQ 2, retrace
    pc98::enable_interrupts();
    pc98::out8(retrace_reset_port, 0);
}

void unhook_frame_interrupt()
{
    pc98::dos::set_vector(frame_vector, engine.saved_frame_vector);
    pc98::disable_interrupts();
    pc98::out8(master_mask_port, engine.saved_master_mask);
    pc98::enable_interrupts();
}

void save_engine_vectors()
{
    engine.saved_timer_vector = pc98::dos::get_vector(timer_vector);
    if (board86_settings().vector)
        engine.saved_board_vector = pc98::dos::get_vector(board86_settings().vector);
}

void restore_engine_vectors()
{
    pc98::dos::set_vector(timer_vector, engine.saved_timer_vector);
    if (board86_settings().vector)
        pc98::dos::set_vector(board86_settings().vector, engine.saved_board_vector);
}

void reset_tick_counts()
{
    pc98::disable_interrupts();
    engine.tick_count = 0;
    engine.tick_count_at_frame = 0;
    pc98::enable_interrupts();
}

uint16_t tick_count() { return engine.tick_count; }
uint16_t tick_count_at_frame() { return engine.tick_count_at_frame; }
uint16_t frame_count() { return engine.frame_count; }

uint8_t playing_voices() { return engine.active_voices; }
uint32_t voice_position(int voice) { return engine.voices[size_t(voice)].position; }
uint16_t engine_rate() { return engine.sample_rate; }

} // namespace playback
