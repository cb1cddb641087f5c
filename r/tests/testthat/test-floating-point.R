# Each floating-point operation is rounded as written: a fused multiply-add
# (contraction, which -ffp-contract=fast allows where the processor has one)
# rounds once where the formula rounds twice, and changes these values in
# their last bit. They fail if the package loses its compile rules.

test_that("the package rounds each operation as written", {
  # sqrt(V_2), V_2 = (S + (-N_2 + a(1,2)^2 f_1 + a(2,2)^2 f_2)) - (f_1 + f_2).
  # Fractional frequencies enter as given, with the call's warning.
  expect_warning(r <- jackknife(c(3.7, 1.1), S = 10.3), "not a whole number")
  two <- orders(r)
  expect_identical(two$se[2], 0x1.2d8c4a212f63ap+2)
  # N_3 = ((8.9 + 3 x 5.3) + -3 x 2.2) + 0.7.
  expect_warning(r <- jackknife(c(5.3, 2.2, 0.7), S = 8.9), "not a whole number")
  three <- orders(r)
  expect_identical(three$estimate[3], 0x1.2e66666666665p+4)
  expect_identical(((8.9 + 3 * 5.3) + -3 * 2.2) + 0.7, 0x1.2e66666666665p+4)
})
