/*
 * Starts each interrupt-call record from known values, so callers set only a service's inputs.
 */
#include "platform/pc.h"

Regs::Regs() : ax(0), bx(0), cx(0), dx(0), si(0), di(0), es(0), carry(0) {}
