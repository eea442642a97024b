#!/usr/bin/env python3
"""Writes the soak test's seed and its two scenarios (one day, one week) beside this script.

The scenarios are plain data; this script only saves writing them by hand. A fixed random
seed keeps them the same on every run, so they are committed as written.

Rules the data keeps, so that a correct tool can meet every invariant of the soak test:
- orders of the buyer-rated kind (the second list, which the tool never rates by itself) are
  rated elsewhere by the seller before their window closes, or close after the scenario ends;
- no order appears with less than a day of its window left, and no login the marketplace ends
  stays lost longer than 10 hours, so the auto-rater (five days before the close) always has its
  chance;
- every fault it schedules meets the tool: a fault on the rating form or post is scheduled in the
  hour an order comes due, so that a post happens before the next fault of that target replaces it.
What the data asks of the tool beyond that: the first reading meets a fault; the keep-alive gets
error replies (which libcurl does not retry, unlike resets); one order's detail page asks for the
security check; and the seller is away (the browser unanswered) for `away_minutes` at a time, so
that a login the tool wrongly takes for lost, or a verification that blocks it, costs that long.
"""
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
WINDOW_H = 15 * 24
DUE_H = 5 * 24  # the auto-rater's default: rate when fewer than 5 days are left
TITLES = ["纯棉短袖T恤 男女同款", "加厚保温杯 500ml", "手工皂 玫瑰精油", "蓝牙耳机 降噪", "儿童绘本 三册", "不锈钢餐具套装"]
SKUS = ["颜色分类:白色;尺码:L", "颜色分类:黑色", "规格:标准装", "颜色分类:蓝色;尺码:M"]
BUYERS = ["张三", "李四", "王五", "赵六", "钱多多", "孙小美", "周周", "吴用"]


class Gen:
    def __init__(self, seed, hours):
        self.rnd = random.Random(seed)
        self.hours = hours
        self.next = 1
        self.orders = {}  # number -> {"deal_h": deal hour (may be negative), "buyerRated": bool}

    def order(self, deal_ago_h, buyer_rated):
        number = str(7300000000000000000 + self.next)
        self.next += 1
        n_items = self.rnd.choice([1, 1, 1, 2, 3])
        items = [{"title": self.rnd.choice(TITLES), "sku": self.rnd.choice(SKUS), "prompt": "宝贝与描述相符"}
                 for _ in range(n_items)]
        o = {"order": number, "buyer": self.rnd.choice(BUYERS) + str(self.next % 97), "dealAgo": "%gh" % deal_ago_h,
             "buyerRated": buyer_rated, "items": items}
        return number, o


# Faults on every kind of request the tool makes, in the order the scenarios schedule them.
WEEK_FAULTS = [("detail", "reset"), ("rate", "stall"), ("query", "stall"), ("query", "reset"),
               ("query", "redirect-error"), ("detail", "error"), ("form", "stall"), ("form", "redirect-error"),
               ("rate", "reset"), ("rate", "reset-after"), ("keepalive", "reset"), ("keepalive", "error"),
               ("query", "error"), ("detail", "stall")]
# The day has eleven places for a fault: the week's, without the two the week adds least to, and
# with every fault of the form and the post on an order that comes due then.
DAY_FAULTS = [("detail", "reset"), ("rate", "stall"), ("query", "stall"), ("rate", "reset-after"), ("query", "reset"),
              ("keepalive", "error"), ("form", "stall"), ("detail", "error"), ("form", "redirect-error"),
              ("rate", "reset"), ("query", "redirect-error")]


def build(name, hours, seed_orders, seed_oldest_h, per_hour, late_every, logouts, fault_every, refusals_at,
          away_minutes, verify_at, fault_kinds, due_during=()):
    g = Gen(name, hours)
    seed_list = []
    # Orders already in the lists at the start, deal times spread back to seed_oldest_h. For the
    # week these are as many as arrive in the time an order stays listed, so the lists hold about
    # as many rows at the end as after the first day (the memory check compares the two).
    for i in range(seed_orders):
        ago = round(g.rnd.uniform(2, seed_oldest_h), 1)
        buyer_rated = i % 5 == 4
        number, o = g.order(ago, buyer_rated)
        seed_list.append(o)
        g.orders[number] = {"deal_h": -ago, "buyerRated": buyer_rated}
    script = {}

    def at(h):
        return script.setdefault(h, {"hour": h})

    for h in range(hours):
        busy = 8 <= (h + 8) % 24 <= 23  # the day's hours (the scenario starts at 08:00)
        count = g.rnd.choice(per_hour if busy else [0, 0, 1])
        for _ in range(count):
            late = late_every and g.rnd.random() < 1.0 / late_every
            ago = round(g.rnd.uniform(24, WINDOW_H - 30), 1) if late else round(g.rnd.uniform(0.1, 3), 1)
            buyer_rated = g.rnd.random() < 0.2
            number, o = g.order(ago, buyer_rated)
            at(h).setdefault("orders", []).append(o)
            g.orders[number] = {"deal_h": h - ago, "buyerRated": buyer_rated}
    # The seller rates some orders elsewhere: every buyer-rated order whose window closes before
    # the end (a day before it closes), and now and then an open one of the first list.
    elsewhere = {}
    for number, o in g.orders.items():
        close = o["deal_h"] + WINDOW_H
        appear = max(0, int(o["deal_h"]) + 1) if o["deal_h"] >= 0 else 0
        if o["buyerRated"] and close < hours + 1:
            elsewhere[number] = max(appear, int(close) - 24)
        elif not o["buyerRated"] and g.rnd.random() < 0.08 and close - DUE_H - 10 > appear + 2:
            elsewhere[number] = g.rnd.randint(appear + 1, min(hours - 1, int(close) - DUE_H - 10))
    # Orders in the lists at the start that come due at the given hours (made last, so that the
    # rest of the data stays as it was). The days left are rounded to one decimal, so the tool
    # rates such an order about 1.7 hours after the hour given: 8.5 falls in the day's logout.
    for h in due_during:
        ago = WINDOW_H - DUE_H - h - 0.5
        number, o = g.order(ago, False)
        seed_list.append(o)
        g.orders[number] = {"deal_h": -ago, "buyerRated": False}
    for number, h in sorted(elsewhere.items(), key=lambda kv: kv[1]):
        if h < hours:
            at(h).setdefault("rateElsewhere", []).append(number)
    for h, after in logouts:
        at(h)["logout"] = {"loginAfter": after}
    # Refused ratings: orders of the first list that come due (DUE_H before the close) in the
    # scenario; some are refused less often than the tool tries, some more.
    due = sorted((o["deal_h"] + WINDOW_H - DUE_H, n) for n, o in g.orders.items()
                 if not o["buyerRated"] and n not in elsewhere and o["deal_h"] + WINDOW_H > 4 and o["deal_h"] + WINDOW_H - DUE_H < hours - 2)
    for i, times in refusals_at:
        if i < len(due):
            h = max(0, int(due[i][0]) - 1)
            at(h).setdefault("refuseRatings", []).append({"order": due[i][1], "times": times})
    # Faults on every kind of request the tool makes, each a few times, at odd hours. The first
    # day meets a failed detail (so the browser goes the detour once) and a lost rating reply, so
    # every connection the run keeps is open before the memory is first measured.
    kinds = fault_kinds
    due_hours = sorted({int(d) for d, _ in due})

    def logged_out(h):  # within a logout of the scenario, or the hour after the seller is back
        for at_h, after in logouts:
            length = float(after[:-1]) / (60 if after.endswith("m") else 1)
            if at_h <= h <= at_h + length + 1:
                return True
        return False
    used = {}  # target: hours a fault of it may not take
    taken = set()
    # The first reading after the login meets an error page.
    at(0).setdefault("faults", []).append({"target": "query", "kind": "error", "times": 1})
    k = 0
    for h in range(3, hours, fault_every):
        target, kind = kinds[k % len(kinds)]
        k += 1
        f = {"target": target, "kind": kind, "times": 2 if target in ("query", "detail") else 1}
        if kind == "stall":
            f["ms"] = 4000
        if target in ("rate", "form"):
            later = [d for d in due_hours
                     if d >= h and d not in taken and d not in used.get(target, ()) and not logged_out(d)]
            if not later:
                continue
            h = later[0]
            # The rating comes a little after the due time (the days left are rounded): the next
            # fault of the target waits a few hours, so that it does not replace this one first,
            # and no other fault of the form or the post takes the same order.
            taken.add(h)
            used.setdefault(target, set()).update(range(h - 3, h + 4))
        at(h).setdefault("faults", []).append(f)
    # One order's detail page asks for the security check.
    if verify_at is not None:
        for o in at(verify_at).get("orders", []):
            o["verify"] = True
            break
    scenario = {"start": "2027-01-04 08:00:00", "ratingWindowDays": 15, "sellerReturnsAfterMinutes": away_minutes,
                "hours": [script[h] for h in sorted(script)]}
    seed = {"seller": {"nick": "长跑小铺", "userId": "2206500000777", "password": "sandbox-only-Soak7", "avatar": "png"},
            "securityCode": "8372", "orders": seed_list}
    return seed, scenario


def write(path, doc):
    with open(os.path.join(HERE, path), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    seed, week = build("week", 7 * 24, 250, WINDOW_H - DUE_H - 24, [0, 1, 1, 2, 3], 10, [(12, "45m"), (43, "6h"), (80, "90m"), (134, "9h")],
                       7, [(0, 1), (3, 2), (6, 5), (12, 1), (20, 4)], 6 * 24 * 60, 30, WEEK_FAULTS)
    write("week_seed.json", seed)
    write("week.json", week)
    seed, day = build("day", 24, 24, WINDOW_H - 6, [0, 1, 1, 2], 8, [(10, "40m")], 2, [(0, 1), (1, 2), (2, 5)], 12 * 60, 6,
                     DAY_FAULTS, due_during=[5, 8.5, 9, 15, 19, 21])
    write("day_seed.json", seed)
    write("day.json", day)
