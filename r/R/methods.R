# What a jkspecies result offers beyond its data frame: the order rows, a
# compact print, a summary in the layout of the program's report, plots, and
# subsets and bindings whose order rows stay those of their data sets.
#
# The order rows travel with the result as an attribute, each row keyed by its
# data set's number and title; orders() takes, for each row of the result in
# its order, the order rows of the same key. So `[`, rbind() of results and
# dplyr's filter(), slice() and arrange() (which keep the attribute) give
# exactly their data sets' orders; where a data set's key has no order rows
# (its title or number changed, or it came from a plain data frame), or two
# bound results hold one key with different orders, orders() says so.

# The key of each data set: its number and title.
order_key <- function(data_set, title) paste(data_set, title, sep = "\r")

orders <- function(x) {
  if (!inherits(x, "jkspecies")) {
    stop("x must be a result of jackknife(), jackknife_incidence() or jackknife_abundance()",
         call. = FALSE)
  }
  rows <- attr(x, "orders")
  if (is.null(rows) || !all(c("data_set", "title") %in% names(x))) {
    stop("x holds no order rows, or no data_set and title to find them by", call. = FALSE)
  }
  wanted <- order_key(x$data_set, x$title)
  have <- order_key(rows$data_set, rows$title)
  blocks <- split(seq_len(nrow(rows)), factor(have, levels = unique(have)))
  # A data set without classes (n = 0) has no order rows to find.
  none <- x$status == "ok" & !is.na(x$n) & x$n == 0L
  lacking <- which(!wanted %in% names(blocks) & !none)
  if (length(lacking)) {
    i <- lacking[1L]
    stop(sprintf(paste0('no order rows for data set %s "%s": its number or title has changed, ',
                        "or it came from a table that did not hold them (rbind() of results ",
                        "keeps the orders of each)"), x$data_set[i], x$title[i]), call. = FALSE)
  }
  clashes <- intersect(wanted, attr(x, "clashing_orders"))
  if (length(clashes)) {
    i <- match(clashes[1L], wanted)
    stop(sprintf(paste0('two data sets numbered %s and titled "%s", with different orders, were ',
                        "bound into x: orders() cannot tell them apart (give one of them ",
                        "another title first)"), x$data_set[i], x$title[i]), call. = FALSE)
  }
  out <- rows[unlist(blocks[wanted[wanted %in% names(blocks)]], use.names = FALSE), , drop = FALSE]
  row.names(out) <- NULL
  out
}

as.data.frame.jkspecies <- function(x, ...) {
  attr(x, "orders") <- NULL
  attr(x, "clashing_orders") <- NULL
  class(x) <- "data.frame"
  x
}

`[.jkspecies` <- function(x, ...) {
  rows <- attr(x, "orders")
  clashing <- attr(x, "clashing_orders")
  out <- NextMethod()
  if (!is.data.frame(out)) return(out)
  if (!identical(names(out), names(x))) return(as.data.frame.jkspecies(out))
  # The order rows of the data sets kept, by their keys.
  kept <- order_key(rows$data_set, rows$title) %in% order_key(out$data_set, out$title)
  kept_rows <- rows[kept, , drop = FALSE]
  row.names(kept_rows) <- NULL
  attr(out, "orders") <- kept_rows
  attr(out, "clashing_orders") <- clashing
  class(out) <- class(x)
  out
}

rbind.jkspecies <- function(..., deparse.level = 1) {
  parts <- Filter(Negate(is.null), list(...))
  plain <- lapply(parts, function(p) if (inherits(p, "jkspecies")) as.data.frame.jkspecies(p) else p)
  out <- do.call(rbind, c(plain, list(deparse.level = deparse.level)))
  results <- Filter(function(p) inherits(p, "jkspecies"), parts)
  if (!is.data.frame(out) || !length(results) || !identical(names(out), names(results[[1L]]))) {
    return(out)
  }
  # Each result's order rows, once for each key: a key that two results
  # hold with different rows is one that orders() cannot tell apart.
  pieces <- lapply(results, orders)
  rows <- do.call(rbind, pieces)
  part <- rep.int(seq_along(pieces), vapply(pieces, nrow, integer(1L)))
  key <- order_key(rows$data_set, rows$title)
  first <- tapply(part, key, min)
  keep <- part == first[key]
  clashing <- unlist(lapply(results, attr, "clashing_orders"))
  if (any(!keep)) {
    cells <- do.call(paste, c(lapply(rows, function(v) {
      if (is.double(v)) shortest_text(v) else as.character(v)
    }), sep = "\t"))
    blocks <- tapply(cells, paste(key, part, sep = "\n"), paste, collapse = "\n")
    block_key <- key[match(names(blocks), paste(key, part, sep = "\n"))]
    variants <- tapply(unname(blocks), block_key, function(b) length(unique(b)))
    clashing <- c(clashing, names(variants)[variants > 1L])
  }
  rows <- rows[keep, , drop = FALSE]
  row.names(rows) <- NULL
  attr(out, "orders") <- rows
  attr(out, "clashing_orders") <- if (length(clashing)) unique(clashing)
  class(out) <- c("jkspecies", "data.frame")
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
    o <- x$orders[x$orders$data_set == r$data_set & x$orders$title == r$title &
                    !is.na(x$orders$order), , drop = FALSE]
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
