// The supplier-order and return editor through the save test every document editor shares:
// interrupted at each write step, and a process ended at each step, leaving a new order whole or
// absent and never lines without their header.

#include "OrdineGuastiFixture.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Ordine, SalvaGuasti, ::testing::Types<OrdineGuasti>);

// The child: the new order of OrdineGuasti saved, ended at the step of its job.
using OrdineChild = FiglioGuasti<OrdineGuasti>;

TEST_F(OrdineChild, Run)
{
    SalvaComeFiglio(*this, lavoro()[1].toLong());
}
