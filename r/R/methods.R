# What a jkspecies result offers beyond its data frame: the order rows, a
# compact print, a summary in the layout of the program's report, plots, and
# subsets that keep the order rows of the data sets they keep.

orders <- function(x) {
  if (!inherits(x, "jkspecies")) {
    stop("x must be a result of jackknife(), jackknife_incidence() or jackknife_abundance()",
         call. = FALSE)
  }
  attr(x, "orders")
}

as.data.frame.jkspecies <- function(x, ...) {
  attr(x, "orders") <- NULL
  class(x) <- "data.frame"
  x
}

`[.jkspecies` <- function(x, ...) {
  rows <- attr(x, "orders")
  out <- NextMethod()
  if (!is.data.frame(out)) return(out)
  if (!identical(names(out), names(x))) return(as.data.frame.jkspecies(out))
  by_set <- split(seq_len(nrow(rows)), factor(rows$data_set, levels = unique(x$data_set)))
  kept <- unlist(by_set[as.character(out$data_set)], use.names = FALSE)
  kept_rows <- rows[kept, , drop = FALSE]
  row.names(kept_rows) <- NULL
  attr(out, "orders") <- kept_rows
  out
}

print.jkspecies <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  n <- nrow(x)
  levels <- unique(x$level)
  cat(sprintf("Jackknife estimates of species richness: %d data set%s", n,
              if (n == 1L) "" else "s"))
  if (length(levels) == 1L) cat(sprintf(", %s%% intervals", format(100 * levels)))
  cat("\n")
  if (n == 0L) return(invisible(x))
  number <- function(v) ifelse(is.na(v), "", format(v, digits = digits))
  interval <- ifelse(is.na(x$lower), "",
                     paste0("[", format(x$lower, digits = digits), ", ",
                            format(x$upper, digits = digits), "]"))
  shown <- data.frame(title = x$title, S = number(x$S), order = number(x$selected_order),
                      estimate = number(x$estimate), se = number(x$se), interval = interval,
                      stringsAsFactors = FALSE)
  if (length(levels) != 1L) shown$level <- x$level
  if (any(x$status != "ok")) shown$status <- x$status
  print(shown, right = TRUE, row.names = FALSE)
  invisible(x)
}

summary.jkspecies <- function(object, ...) {
  structure(list(results = as.data.frame.jkspecies(object), orders = orders(object)),
            class = "summary.jkspecies")
}

print.summary.jkspecies <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  results <- x$results
  for (i in seq_len(nrow(results))) {
    r <- results[i, ]
    o <- x$orders[x$orders$data_set == r$data_set & !is.na(x$orders$order), , drop = FALSE]
    cat(sprintf("data set %d: %s\n", r$data_set, r$title))
    cat(sprintf("  S = %s, t = %s, %d frequency classes\n", format(r$S), format(r$t), r$n))
    if (nrow(o)) {
      table <- data.frame(order = o$order, estimate = o$estimate, se = o$se,
                          statistic = o$statistic, p = o$p)
      table$chosen <- ifelse(!is.na(r$selected_order) & o$order == r$selected_order, "*", "")
      names(table)[6L] <- ""
      print(format(table, digits = digits), row.names = FALSE)
    }
    if (r$status != "ok") {
      cat(sprintf("  failed: %s %s\n", r$status, r$message))
    } else {
      cat(sprintf("  estimate %s, se %s", format(r$estimate, digits = digits),
                  format(r$se, digits = digits)))
      if (!is.na(r$theta)) cat(sprintf(" (interpolated, theta %s)", format(r$theta, digits = digits)))
      if (!is.na(r$lower)) {
        cat(sprintf("\n  %s%% interval %s to %s", format(100 * r$level),
                    format(r$lower, digits = digits), format(r$upper, digits = digits)))
      }
      cat("\n")
    }
    if (i < nrow(results)) cat("\n")
  }
  invisible(x)
}

plot.jkspecies <- function(x, ...) {
  if (nrow(x) == 0L) {
    graphics::plot.new()
    graphics::text(0.5, 0.5, "no data sets")
  } else if (nrow(x) == 1L) {
    plot_orders(x, orders(x), ...)
  } else {
    plot_data_sets(x, ...)
  }
  invisible(x)
}

# One data set: N_k with bars of +- z se by order, the chosen order circled,
# and the final estimate with its interval where the interpolation puts it,
# between orders m - 1 and m.
plot_orders <- function(x, o, ...) {
  o <- o[!is.na(o$order), , drop = FALSE]
  if (!nrow(o)) {
    graphics::plot.new()
    graphics::title(main = x$title)
    graphics::text(0.5, 0.5, if (x$status == "ok") "no orders (t = 0)" else
      paste("failed:", x$status, x$message))
    return(invisible())
  }
  z <- stats::qnorm((1 + x$level) / 2)
  low <- o$estimate - z * o$se
  high <- o$estimate + z * o$se
  m <- x$selected_order
  at <- if (is.na(x$theta)) m else m - 1 + x$theta
  ylim <- range(c(low, high, x$S, x$lower, x$upper), na.rm = TRUE, finite = TRUE)
  graphics::plot(o$order, o$estimate, ylim = ylim, xaxt = "n", pch = 19,
                 xlab = "order k", ylab = "estimate N_k", main = x$title, ...)
  graphics::axis(1, at = o$order)
  graphics::arrows(o$order, low, o$order, high, angle = 90, code = 3, length = 0.04)
  graphics::abline(h = x$S, lty = 3)
  if (!is.na(m)) graphics::points(m, o$estimate[o$order == m], cex = 2.2)
  if (!is.na(x$estimate)) {
    graphics::points(at, x$estimate, pch = 18, cex = 1.8, col = "firebrick")
    if (!is.na(x$lower)) {
      graphics::arrows(at, x$lower, at, x$upper, angle = 90, code = 3, length = 0.06,
                       col = "firebrick", lwd = 2)
    }
  }
  graphics::legend("topleft", bty = "n", cex = 0.8,
                   legend = c(sprintf("N_k +- %.3g se", z), "chosen order",
                              sprintf("estimate, %s%% interval", format(100 * x$level)), "S"),
                   pch = c(19, 1, 18, NA), lty = c(NA, NA, NA, 3),
                   col = c("black", "black", "firebrick", "black"))
}

# Several data sets: each estimate with its interval, and S, one line per
# title.
plot_data_sets <- function(x, ...) {
  n <- nrow(x)
  y <- rev(seq_len(n))
  xlim <- range(c(x$S, x$estimate, x$lower, x$upper), na.rm = TRUE, finite = TRUE)
  if (!all(is.finite(xlim))) xlim <- c(0, 1)
  labels <- x$title
  old <- graphics::par(mar = c(5, min(20, 1 + max(c(4, nchar(labels, "width"))) / 1.6), 4, 2))
  on.exit(graphics::par(old))
  graphics::plot(x$estimate, y, xlim = xlim, ylim = c(0.5, n + 0.5), yaxt = "n", pch = 19,
                 xlab = "species", ylab = "", ...)
  graphics::axis(2, at = y, labels = labels, las = 1, cex.axis = 0.8)
  graphics::segments(x$lower, y, x$upper, y)
  graphics::points(x$S, y, pch = 4)
  graphics::legend("bottomright", bty = "n", cex = 0.8,
                   legend = c("estimate", "interval", "S"), pch = c(19, NA, 4),
                   lty = c(NA, 1, NA))
}
