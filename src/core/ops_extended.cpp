// NEG, NEGX, ADDX, SUBX, CMPM, ABCD, SBCD and NBCD and their decode builders.

#include "core/ops_arith.h"

#include "core/arith_steps.h"
#include "core/boundary.h"
#include "core/decode.h"
#include "core/ea.h"

namespace {

using namespace arith;

// ADDX, SUBX, NEGX: the whole CCR from the flag rule, except that a zero result
// keeps Z as it was and a nonzero one clears it.
inline void set_ccr_extended(uint32_t f) {
    // f carries Z when this operation's own result is zero; the incoming Z is then kept, so across
    // a multi-word ADDX, SUBX or NEGX chain Z ends set only if every part was zero, while a
    // nonzero part forces it clear.
    uint32_t z = (f & SR_Z) ? (g_cpu_regs.sr & SR_Z) : 0;
    cpu_set_ccr((f & ~SR_Z) | z);
}

// ABCD, SBCD, NBCD: X and C from the decimal carry, Z cleared by a nonzero
// result; N, V and bits 5-7 stay.
inline void set_ccr_decimal(uint32_t result, uint32_t carry) {
    // Written straight into the SR rather than through cpu_set_ccr, so only X, C and Z can move,
    // and Z is only ever cleared, never set; a chain of decimal operations therefore reports zero
    // only when every byte was zero.
    uint32_t sr = g_cpu_regs.sr & ~(SR_X | SR_C);
    if (carry) sr |= SR_X | SR_C;
    if (result & 0xFF) sr &= ~SR_Z;
    g_cpu_regs.sr = sr;
}

// A packed-decimal result byte with its decimal carry or borrow, 0 or 1.
struct Bcd {
    uint32_t value;
    uint32_t carry;
};

// d + s + x in packed decimal.
inline Bcd bcd_add(uint32_t d, uint32_t s, uint32_t x) {
    // Operands are cut to bytes because callers pass whole registers. Worked: 0x19 + 0x28 with x 0
    // gives plain 0x41; the low nibbles 9 + 8 overflow, so half is set and r becomes 0x47 with no
    // carry. 0x99 + 0x01 gives 0x9A; the low digit A adds 6 to make 0xA0, then plain above 0x99
    // adds 0x60 and sets carry, leaving 0x00.
    d &= 0xFF;
    s &= 0xFF;
    uint32_t sum = d + s + x;
    uint32_t plain = sum & 0xFF;
    bool half = (d & 0xF) + (s & 0xF) + x > 0xF;
    uint32_t r = plain, carry = 0;
    // A low digit above 9, or a carry out of the low nibble, needs 6 added to get back to a
    // decimal digit.
    if ((plain & 0xF) > 9 || half) r += 6;
    // Tested on plain, the uncorrected sum, not on r; a binary carry out of the byte also counts
    // as a decimal carry.
    if (plain > 0x99 || sum > 0xFF) {
        r += 0x60;
        carry = 1;
    }
    return {r & 0xFF, carry};
}

// d - s - x in packed decimal.
inline Bcd bcd_sub(uint32_t d, uint32_t s, uint32_t x) {
    // Worked: 0x10 - 0x01 gives plain 0x0F; the low nibble borrowed, so 6 comes off to leave 0x09
    // with no carry. 0x00 - 0x01 gives 0xFF; 6 and then 0x60 come off to leave 0x99 with carry 1,
    // the decimal borrow.
    d &= 0xFF;
    s &= 0xFF;
    uint32_t plain = (d - s - x) & 0xFF;
    bool half = (d & 0xF) < (s & 0xF) + x;
    bool borrow = d < s + x;
    uint32_t r = plain, carry = 0;
    if ((plain & 0xF) > 9 || half) {
        // An r below 6 wraps under zero when 6 is taken off, which is itself a borrow out of the
        // byte.
        carry = r < 6;
        r -= 6;
    }
    // Tested on the uncorrected difference; borrow also catches an underflow whose wrapped byte is
    // 0x99 or less.
    if (plain > 0x99 || borrow) {
        r -= 0x60;
        carry = 1;
    }
    return {r & 0xFF, carry};
}

// ---- NEG, NEGX -----------------------------------------------------------

template <int Bits> inline OpResult op_neg(const DecodeRecord* rec, uint32_t pc) {
    // The operand is read through rec->src and the result written back through rec->dst, both on
    // the same rec->ea slot.
    uint32_t d = rec->src(rec->ea, pc).value, f;
    // 0 - d with no extend-in, and f is handed whole to cpu_set_ccr, so Z reflects this result
    // alone.
    uint32_t r = alu<Bits, Alu::Sub>(0, d, 0, f);
    cpu_set_ccr(f);
    // The write routine's return value becomes the next PC.
    return {rec->cycles, rec->dst(rec->ea, r & kMask<Bits>, pc)};
}

template <int Bits> inline OpResult op_negx(const DecodeRecord* rec, uint32_t pc) {
    uint32_t d = rec->src(rec->ea, pc).value, f;
    // 0 - d - X; unlike NEG, Z goes through set_ccr_extended, so it can only stay or be cleared.
    uint32_t r = alu<Bits, Alu::Sub>(0, d, x_bit(), f);
    set_ccr_extended(f);
    return {rec->cycles, rec->dst(rec->ea, r & kMask<Bits>, pc)};
}

// ---- ADDX, SUBX ----------------------------------------------------------

template <int Bits, Alu A, bool Record> inline OpResult op_x_rr(const DecodeRecord* rec, uint32_t pc, uint32_t cycles) {
    // In the register form both rec->reg and rec->ea are register slots, so *rec->ea is the source
    // value itself, not an address.
    uint32_t& dx = *rec->reg;
    uint32_t f;
    uint32_t r = alu<Bits, A>(dx, *rec->ea, x_bit(), f);
    set_ccr_extended(f);
    // merge_low keeps the destination bits above the operation size: ADDX.B into 0x12345678
    // changes only the 0x78 byte.
    dx = merge_low<Bits>(dx, r);
    if constexpr (Record) record_reg<Bits>(dx);
    return {cycles, pc};
}

// -(Ay),-(Ax): Ay is decremented and read, then Ax; each register keeps its
// new value even when the access after it faults.
struct MemOperands {
    uint32_t src;
    uint32_t dst;
    uint32_t addr;  // of the destination
};

// The source is read before the destination. If both roles name the same register, it is
// decremented twice, once before each read.
template <int Bits> inline MemOperands read_predec_pair(const DecodeRecord* rec, uint32_t pc) {
    uint32_t& ay = *rec->ea;
    // an_step is given the register slot as well as the size, so the step can depend on which
    // register it is.
    ay -= an_step<Bits>(rec->ea);
    uint32_t src = bus_read<Bits>(ay, pc);
    uint32_t& ax = *rec->reg;
    ax -= an_step<Bits>(rec->reg);
    uint32_t dst = bus_read<Bits>(ax, pc);
    // The decremented Ax is handed back, so the write goes to the address just read without
    // stepping the register again.
    return {src, dst, ax};
}

template <int Bits, Alu A, bool Record> inline OpResult op_x_mm(const DecodeRecord* rec, uint32_t pc, uint32_t cycles) {
    MemOperands m = read_predec_pair<Bits>(rec, pc);
    uint32_t f;
    // Destination and source in that order, with X as the extend-in, masked to the size before it
    // is written and recorded.
    uint32_t r = alu<Bits, A>(m.dst, m.src, x_bit(), f) & kMask<Bits>;
    set_ccr_extended(f);
    bus_write<Bits>(m.addr, r, pc);
    if constexpr (Record) record_reg<Bits>(r);
    return {cycles, pc};
}

// ---- CMPM ----------------------------------------------------------------

template <int Bits> inline OpResult op_cmpm(const DecodeRecord* rec, uint32_t pc, uint32_t cycles) {
    // Each register steps up only after its own read; the same register in both roles is read at
    // two consecutive addresses.
    uint32_t& ay = *rec->ea;
    uint32_t s = bus_read<Bits>(ay, pc);
    ay += an_step<Bits>(rec->ea);
    uint32_t& ax = *rec->reg;
    uint32_t d = bus_read<Bits>(ax, pc);
    ax += an_step<Bits>(rec->reg);
    uint32_t f;
    // Only the flags of d - s are kept: cpu_merge_nzvc sets N, Z, V and C and leaves X alone, and
    // nothing is written.
    alu<Bits, Alu::Sub>(d, s, 0, f);
    cpu_merge_nzvc(f);
    return {cycles, pc};
}

// ---- ABCD, SBCD ----------------------------------------------------------

template <bool Sub> inline Bcd bcd(uint32_t d, uint32_t s) {
    return Sub ? bcd_sub(d, s, x_bit()) : bcd_add(d, s, x_bit());
}

// The register form works on the low byte of Dx and keeps its upper 24 bits, at a fixed 6 cycles.
template <bool Sub> inline OpResult op_bcd_rr(const DecodeRecord* rec, uint32_t pc) {
    uint32_t& dx = *rec->reg;
    Bcd b = bcd<Sub>(dx, *rec->ea);
    set_ccr_decimal(b.value, b.carry);
    dx = merge_low<8>(dx, b.value);
    return {6, pc};
}

// The memory form uses the same predecrement order as ADDX and SUBX, always byte-sized, at a fixed
// 18 cycles.
template <bool Sub> inline OpResult op_bcd_mm(const DecodeRecord* rec, uint32_t pc) {
    MemOperands m = read_predec_pair<8>(rec, pc);
    Bcd b = bcd<Sub>(m.dst, m.src);
    set_ccr_decimal(b.value, b.carry);
    mem_write_byte(m.addr, b.value, pc);
    return {18, pc};
}

}  // namespace

// ---- Handlers ------------------------------------------------------------

OpResult cpu_op_cmpm_b(const DecodeRecord* rec, uint32_t pc) { return op_cmpm<8>(rec, pc, 12); }
OpResult cpu_op_cmpm_w(const DecodeRecord* rec, uint32_t pc) { return op_cmpm<16>(rec, pc, 12); }
OpResult cpu_op_cmpm_l(const DecodeRecord* rec, uint32_t pc) { return op_cmpm<32>(rec, pc, 20); }

OpResult cpu_op_neg_b(const DecodeRecord* rec, uint32_t pc) { return op_neg<8>(rec, pc); }
OpResult cpu_op_neg_w(const DecodeRecord* rec, uint32_t pc) { return op_neg<16>(rec, pc); }
OpResult cpu_op_neg_l(const DecodeRecord* rec, uint32_t pc) { return op_neg<32>(rec, pc); }
OpResult cpu_op_negx_b(const DecodeRecord* rec, uint32_t pc) { return op_negx<8>(rec, pc); }
OpResult cpu_op_negx_w(const DecodeRecord* rec, uint32_t pc) { return op_negx<16>(rec, pc); }
OpResult cpu_op_negx_l(const DecodeRecord* rec, uint32_t pc) { return op_negx<32>(rec, pc); }

OpResult cpu_op_addx_rr_b(const DecodeRecord* rec, uint32_t pc) { return op_x_rr<8, Alu::Add, true>(rec, pc, 4); }
OpResult cpu_op_addx_rr_w(const DecodeRecord* rec, uint32_t pc) { return op_x_rr<16, Alu::Add, true>(rec, pc, 4); }
OpResult cpu_op_addx_rr_l(const DecodeRecord* rec, uint32_t pc) { return op_x_rr<32, Alu::Add, true>(rec, pc, 8); }
OpResult cpu_op_addx_mm_b(const DecodeRecord* rec, uint32_t pc) { return op_x_mm<8, Alu::Add, true>(rec, pc, 18); }
OpResult cpu_op_addx_mm_w(const DecodeRecord* rec, uint32_t pc) { return op_x_mm<16, Alu::Add, true>(rec, pc, 18); }
OpResult cpu_op_addx_mm_l(const DecodeRecord* rec, uint32_t pc) { return op_x_mm<32, Alu::Add, true>(rec, pc, 30); }

OpResult cpu_op_subx_rr_b(const DecodeRecord* rec, uint32_t pc) { return op_x_rr<8, Alu::Sub, true>(rec, pc, 4); }
OpResult cpu_op_subx_rr_w(const DecodeRecord* rec, uint32_t pc) { return op_x_rr<16, Alu::Sub, false>(rec, pc, 4); }
OpResult cpu_op_subx_rr_l(const DecodeRecord* rec, uint32_t pc) { return op_x_rr<32, Alu::Sub, false>(rec, pc, 8); }
OpResult cpu_op_subx_mm_b(const DecodeRecord* rec, uint32_t pc) { return op_x_mm<8, Alu::Sub, false>(rec, pc, 18); }
OpResult cpu_op_subx_mm_w(const DecodeRecord* rec, uint32_t pc) { return op_x_mm<16, Alu::Sub, false>(rec, pc, 18); }
OpResult cpu_op_subx_mm_l(const DecodeRecord* rec, uint32_t pc) { return op_x_mm<32, Alu::Sub, false>(rec, pc, 30); }

OpResult cpu_op_abcd_rr(const DecodeRecord* rec, uint32_t pc) { return op_bcd_rr<false>(rec, pc); }
OpResult cpu_op_abcd_mm(const DecodeRecord* rec, uint32_t pc) { return op_bcd_mm<false>(rec, pc); }
OpResult cpu_op_sbcd_rr(const DecodeRecord* rec, uint32_t pc) { return op_bcd_rr<true>(rec, pc); }
OpResult cpu_op_sbcd_mm(const DecodeRecord* rec, uint32_t pc) { return op_bcd_mm<true>(rec, pc); }
OpResult cpu_op_nbcd(const DecodeRecord* rec, uint32_t pc) {
    // 0 - d - X in decimal. For d 0x01 with X clear this gives 0x99 and sets X and C; for d 0x00
    // with X clear it gives 0x00 with no carry, so Z keeps its old value.
    uint32_t d = rec->src(rec->ea, pc).value;
    Bcd b = bcd_sub(0, d, x_bit());
    set_ccr_decimal(b.value, b.carry);
    return {rec->cycles, rec->dst(rec->ea, b.value, pc)};
}

// ---- Builders ------------------------------------------------------------

void cpu_build_abcd_sbcd() {
    // One row per instruction: the base opcode, the register-form and memory-form handlers, and
    // the disassembler.
    struct Op {
        uint32_t base;
        OpHandler rr, mm;
        DisRoutine dis;
    };
    static const Op ops[] = {
        {0xC100, cpu_op_abcd_rr, cpu_op_abcd_mm, dis_abcd},
        {0x8100, cpu_op_sbcd_rr, cpu_op_sbcd_mm, dis_sbcd},
    };
    for (const Op& op : ops)
        for (uint32_t q = 0; q < 8; ++q)
            for (uint32_t mem = 0; mem < 2; ++mem)
                for (uint32_t r = 0; r < 8; ++r) {
                    // Rx goes in bits 9-11, the memory bit in bit 3 and Ry in bits 0-2; ABCD
                    // -(A1),-(A2) is 0xC100 | 2<<9 | 1<<3 | 1 = 0xC509.
                    DecodeRecord* rec = cpu_new_ind(op.base | q << 9 | mem << 3 | r);
                    rec->exec = mem ? op.mm : op.rr;
                    rec->dis = op.dis;
                    // mem is passed as the mode, so the register form gets the mode-0 slots and
                    // the memory form the mode-1 slots, the same slots the EA builders use for
                    // those modes.
                    rec->reg = cpu_reg_slot(mem, q);
                    rec->ea = cpu_reg_slot(mem, r);
                }
}

void cpu_build_addx_subx() {
    struct Op {
        uint32_t base;
        OpHandler rr[3], mm[3];
        DisRoutine dis;
    };
    static const Op ops[] = {
        {0xD100,
         {cpu_op_addx_rr_b, cpu_op_addx_rr_w, cpu_op_addx_rr_l},
         {cpu_op_addx_mm_b, cpu_op_addx_mm_w, cpu_op_addx_mm_l},
         dis_addx},
        {0x9100,
         {cpu_op_subx_rr_b, cpu_op_subx_rr_w, cpu_op_subx_rr_l},
         {cpu_op_subx_mm_b, cpu_op_subx_mm_w, cpu_op_subx_mm_l},
         dis_subx},
    };
    for (const Op& op : ops)
        for (uint32_t s = 0; s < 3; ++s)
            for (uint32_t q = 0; q < 8; ++q)
                for (uint32_t mem = 0; mem < 2; ++mem)
                    for (uint32_t r = 0; r < 8; ++r) {
                        // The size goes in bits 6-7 (0 .B, 1 .W, 2 .L) and size 3 is not built
                        // here; SUBX.L D3,D0 is 0x9100 | 2<<6 | 3 = 0x9183.
                        DecodeRecord* rec = cpu_new_ind(op.base | q << 9 | s << 6 | mem << 3 | r);
                        rec->exec = mem ? op.mm[s] : op.rr[s];
                        rec->dis = op.dis;
                        rec->reg = cpu_reg_slot(mem, q);
                        rec->ea = cpu_reg_slot(mem, r);
                    }
}

void cpu_build_cmpm() {
    static const OpHandler exec[3] = {cpu_op_cmpm_b, cpu_op_cmpm_w, cpu_op_cmpm_l};
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t q = 0; q < 8; ++q)
            for (uint32_t r = 0; r < 8; ++r) {
                // 0xB108 already has bit 3, the memory bit, set. CMPM.W (A0)+,(A1)+ is 0xB108 |
                // 1<<9 | 1<<6 = 0xB348.
                DecodeRecord* rec = cpu_new_ind(0xB108 | q << 9 | s << 6 | r);
                rec->exec = exec[s];
                rec->dis = dis_cmpm;
                // Both slots use mode 1 because CMPM has only the postincrement form.
                rec->ea = cpu_reg_slot(1, r);
                rec->reg = cpu_reg_slot(1, q);
            }
}

void cpu_build_nbcd() { cpu_build_byte_rmw(0x4800, cpu_op_nbcd, dis_nbcd, 6, 8); }

void cpu_build_neg_negx() {
    struct Op {
        uint32_t base;
        OpHandler exec[3];  // .B, .W, .L
        DisRoutine dis;
    };
    static const Op ops[] = {
        {0x4400, {cpu_op_neg_b, cpu_op_neg_w, cpu_op_neg_l}, dis_neg},
        {0x4000, {cpu_op_negx_b, cpu_op_negx_w, cpu_op_negx_l}, dis_negx},
    };
    for (const Op& op : ops)
        for (uint32_t s = 0; s < 3; ++s)
            cpu_for_each_ea(g_ea_valid_data_alterable, [&](uint32_t mode, uint32_t r, uint32_t m) {
                DecodeRecord* rec = cpu_new_ind(op.base | s << 6 | mode << 3 | r);
                rec->exec = op.exec[s];
                rec->dis = op.dis;
                rec->ea = cpu_reg_slot(mode, r);
                // The read and write routines are chosen by size and mode index, so op_neg and
                // op_negx never look at the addressing mode.
                rec->src = ea_peek(s, m);
                rec->dst = ea_write(s, m);
                rec->cycles = m == EA_DN ? 6 : cpu_ea_time(s, m) + 4;
            });
}
