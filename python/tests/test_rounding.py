"""The extension rounds each floating-point operation as written, whatever
flags Python or CFLAGS give its build: these values change in their last bit
when the core is compiled with contraction into fused multiply-adds (as with
-mfma -ffp-contract=fast). CTest builds the package with such CFLAGS, so that
this fails if the core's rules are lost."""

from __future__ import annotations

import pytest

import jkspecies

# Fractional frequencies, which are warned of, on purpose.
pytestmark = pytest.mark.filterwarnings("ignore::jkspecies.EstimationWarning")


def test_the_variance_of_order_two_is_rounded_as_written():
    # sqrt(V_2), V_2 = (S + (-N_2 + a(1,2)^2 f_1 + a(2,2)^2 f_2)) - (f_1 + f_2).
    se = jkspecies.jackknife([3.7, 1.1], S=10.3).orders[1].se
    assert se.hex() == float.fromhex("0x1.2d8c4a212f63ap+2").hex()


def test_the_estimate_of_order_three_is_rounded_as_written():
    # N_3 = ((8.9 + 3 x 5.3) + -3 x 2.2) + 0.7.
    estimate = jkspecies.jackknife([5.3, 2.2, 0.7], S=8.9).orders[2].estimate
    assert estimate.hex() == float.fromhex("0x1.2e66666666665p+4").hex()
    assert estimate == ((8.9 + 3 * 5.3) + -3 * 2.2) + 0.7


def test_jackknife_many_rounds_the_same():
    records = jkspecies.jackknife_many([10.3, 8.9], [[3.7, 1.1, 0.0], [5.3, 2.2, 0.7]])
    single = [jkspecies.jackknife([3.7, 1.1, 0.0], 10.3), jkspecies.jackknife([5.3, 2.2, 0.7], 8.9)]
    for record, result in zip(records, single):
        assert record["estimate"].hex() == result.estimate.hex()
        assert record["se"].hex() == result.se.hex()


def test_loading_the_extension_leaves_subnormal_numbers_alone():
    # A shared object linked with -ffast-math (as CFLAGS may ask) sets the
    # processor to flush subnormal numbers to zero when it is loaded, for
    # the whole process; the link takes the core's rules too.
    assert jkspecies.jackknife is not None
    smallest_normal = 2.2250738585072014e-308
    assert smallest_normal / 2 == float.fromhex("0x0.8p-1022")
