#!/usr/bin/env python3
"""Writes the stand-in's fixture files (standin/fixtures/*.json).

The output is committed; run this again after changing it:  python3 standin/tools/make_fixtures.py
Everything is deterministic: the same script gives the same files.
"""
import json
import re
import random
from datetime import datetime, timedelta, timezone
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "fixtures"
NOW = datetime(2026, 12, 15, 9, 30, tzinfo=timezone.utc)
rng = random.Random(20261215)


def ago(days=0, hours=0, minutes=0):
    return (NOW - timedelta(days=days, hours=hours, minutes=minutes)).strftime("%Y-%m-%dT%H:%M:%SZ")


def ahead(days=0, hours=0):
    return (NOW + timedelta(days=days, hours=hours)).strftime("%Y-%m-%dT%H:%M:%SZ")


def day(days_ago):
    return (NOW - timedelta(days=days_ago)).strftime("%Y-%m-%d")


# --- accounts and organisations -------------------------------------------------------------

PUSH_DEFAULT = {"enabled": True, "events": ["uptime.down", "issue.new", "lead.new"], "quietFrom": "22:00",
                "quietTo": "08:00"}

accounts = [
    {"id": "usr_demo", "email": "demo@quillmor.example", "password": "demo-pass-2026", "name": "Derya Aksoy",
     "image": None, "emailVerified": True, "hasPassword": True, "locale": "tr", "createdAt": "2025-03-04T08:12:00Z",
     "memberships": [{"orgId": "org_anatolia", "role": "owner", "joinedAt": "2025-03-04T08:12:00Z"},
                     {"orgId": "org_bosphorus", "role": "viewer", "joinedAt": "2026-06-01T10:00:00Z"}],
     "pushPrefs": PUSH_DEFAULT,
     "devices": [{"id": "dev_pixel", "token": "push-token-pixel-8", "platform": "android", "name": "Pixel 8",
                  "sessionId": "ses_phone_demo", "createdAt": "2026-02-11T18:20:00Z"}],
     "sessions": [{"id": "ses_phone_demo", "deviceName": "Pixel 8", "platform": "android", "ip": "85.105.44.12",
                   "appVersion": "2.4.1", "createdAt": "2026-02-11T18:20:00Z", "lastUsedAt": ago(hours=2)},
                  {"id": "ses_ipad_demo", "deviceName": "Derya'nın iPad'i", "platform": "ios", "ip": "88.230.10.7",
                   "appVersion": "2.4.0", "createdAt": "2026-05-03T07:45:00Z", "lastUsedAt": ago(days=9)}]},
    {"id": "usr_pending", "email": "pending@quillmor.example", "password": "pending-pass-2026",
     "name": "Kerem Yıldız", "image": None, "emailVerified": True, "hasPassword": True, "locale": "tr",
     "createdAt": "2025-09-20T12:00:00Z", "deletionPending": True, "deleteAt": ahead(days=21),
     "memberships": [{"orgId": "org_anatolia", "role": "member", "joinedAt": "2025-09-20T12:00:00Z"}],
     "pushPrefs": PUSH_DEFAULT, "devices": [], "sessions": []},
    {"id": "usr_viewer", "email": "viewer@quillmor.example", "password": "viewer-pass-2026", "name": "Selin Kaya",
     "image": None, "emailVerified": True, "hasPassword": True, "locale": "en", "createdAt": "2026-04-18T09:00:00Z",
     "memberships": [{"orgId": "org_bosphorus", "role": "viewer", "joinedAt": "2026-04-18T09:00:00Z"}],
     "pushPrefs": PUSH_DEFAULT, "devices": [], "sessions": []},
    {"id": "usr_fresh", "email": "fresh@quillmor.example", "password": "fresh-pass-2026", "name": "Emre Demir",
     "image": None, "emailVerified": False, "hasPassword": True, "locale": "tr", "createdAt": ago(days=1),
     "memberships": [{"orgId": "org_fresh", "role": "owner", "joinedAt": ago(days=1)}],
     "pushPrefs": {}, "devices": [], "sessions": []},
    {"id": "usr_bench", "email": "bench@quillmor.example", "password": "bench-pass-2026", "name": "Bench Runner",
     "image": None, "emailVerified": True, "hasPassword": True, "locale": "en", "createdAt": "2026-01-01T00:00:00Z",
     "memberships": [{"orgId": "org_bench", "role": "owner", "joinedAt": "2026-01-01T00:00:00Z"}],
     "pushPrefs": PUSH_DEFAULT, "devices": [], "sessions": []},
    {"id": "usr_ayse", "email": "ayse@anadoludijital.example", "password": "ayse-pass-2026", "name": "Ayşe Çelik",
     "image": "https://images.quillmor.example/avatars/ayse.png", "emailVerified": True, "hasPassword": True,
     "locale": "tr", "createdAt": "2025-04-10T09:30:00Z",
     "memberships": [{"orgId": "org_anatolia", "role": "admin", "joinedAt": "2025-04-10T09:30:00Z"}],
     "pushPrefs": PUSH_DEFAULT, "devices": [], "sessions": []},
    {"id": "usr_can", "email": "can@bogaziciyayin.example", "password": "can-pass-2026", "name": "Can Öztürk",
     "image": None, "emailVerified": True, "hasPassword": True, "locale": "tr", "createdAt": "2024-11-02T10:00:00Z",
     "memberships": [{"orgId": "org_bosphorus", "role": "owner", "joinedAt": "2024-11-02T10:00:00Z"}],
     "pushPrefs": PUSH_DEFAULT, "devices": [], "sessions": []},
]


def billing(plan, period, expires, expired, rows, features):
    return {"plan": plan, "period": period, "expiresAt": expires, "expired": expired,
            "rows": [{"kind": k, "used": u, "limit": l} for k, u, l in rows], "features": features}


orgs = [
    {"id": "org_anatolia", "name": "Anadolu Dijital Ajans", "plan": "agency",
     "billing": billing("agency", "yearly", "2027-03-01T00:00:00Z", False,
                        [("sites", 12, 25), ("keywords", 132, 1000), ("crawlPages", 18240, 50000),
                         ("aiCredits", 640, 2000), ("members", 5, 10)],
                        {"apiAccess": True, "whiteLabel": True, "orgs": 3}),
     "extraMembers": [
         {"id": "mem_murat", "name": "Murat Şahin", "email": "murat@anadoludijital.example", "image": None,
          "role": "member", "joinedAt": "2025-11-21T13:05:00Z"},
         {"id": "mem_zeynep", "name": None, "email": "zeynep.arslan@anadoludijital.example", "image": None,
          "role": "viewer", "joinedAt": "2026-10-02T08:40:00Z"}],
     "overview": {
         "traffic": {"clicks": 18420, "clicksDelta": 6.4,
                     "sparks": [2410, 2530, 2480, 2650, 2390, 2210, 2700, 2820, 2760, 2690, 2910, 2640, 2380, 2950]},
         "attention": [
             {"title": "Deniz Kenarı Restoran is down", "severity": "critical",
              "body": "The monitor has failed 6 checks in a row (timeout).", "createdAt": ago(minutes=38),
              "href": "/sites/site_denizkenari/monitors"},
             {"title": "23 broken links on Bereket Fırın", "severity": "critical",
              "body": "Found by yesterday's crawl.", "createdAt": ago(hours=19),
              "href": "/sites/site_bereket/issues/broken_links"},
             {"title": "Yıldız Hukuk Bürosu lost 4 positions for \"boşanma avukatı\"", "severity": "warning",
              "createdAt": ago(days=1, hours=3), "href": "https://app.quillmor.example/sites/site_yildizhukuk/keywords"},
             {"title": "3 content drafts wait for review", "severity": "info", "body": None,
              "createdAt": ago(days=2), "href": "/todo"},
             {"title": "The SSL certificate of atlaslojistik.com expires in 9 days", "severity": "warning",
              "createdAt": ago(days=2, hours=6)}]}},
    {"id": "org_bosphorus", "name": "Boğaziçi Yayın Grubu", "plan": "pro",
     "billing": billing("pro", "monthly", "2027-01-05T00:00:00Z", False,
                        [("sites", 3, 10), ("keywords", 41, 300), ("crawlPages", 6120, 20000),
                         ("aiCredits", 120, 500), ("members", 2, 5)],
                        {"apiAccess": False, "whiteLabel": False, "orgs": 1}),
     "extraMembers": [],
     "overview": {"traffic": {"clicks": 5210, "clicksDelta": -3.1,
                              "sparks": [780, 760, 801, 744, 690, 655, 720, 735, 710, 698, 740, 705, 660, 712]},
                  "attention": [{"title": "Kitap Kurdu Yayınları has 2 new critical issues", "severity": "critical",
                                 "createdAt": ago(hours=7), "href": "/sites/site_kitapkurdu"}]}},
    {"id": "org_fresh", "name": "Demir Danışmanlık", "plan": "free", "assistant": False,
     "billing": billing("free", None, ago(days=2), True, [("sites", 0, 1), ("keywords", 0, 10)], {"orgs": 1}),
     "extraMembers": [], "overview": {"attention": []}},
    {"id": "org_bench", "name": "Benchmark Holding", "plan": "enterprise", "syntheticSites": 200,
     "billing": billing("enterprise", "yearly", "2027-12-31T00:00:00Z", False, [("sites", 200, 500)],
                        {"apiAccess": True, "whiteLabel": True, "orgs": 10}),
     "extraMembers": [], "overview": {"attention": []}},
]

# --- sites -----------------------------------------------------------------------------------

ISSUES = {
    "broken_links": ("critical", "Broken internal links", "Pages link to addresses that answer 404.",
                     "Links to {u} answer 404"),
    "mixed_content": ("critical", "Mixed content on HTTPS pages", "Images or scripts are loaded over plain HTTP.",
                      "Loads http://cdn.{d}/img/banner.jpg"),
    "http_4xx": ("critical", "Pages answering 4xx", "Linked pages answer with a client error.", "Answers 410"),
    "slow_lcp": ("serious", "Slow Largest Contentful Paint", "The main content takes longer than 2.5 s to appear.",
                 "LCP 4.1 s on mobile"),
    "duplicate_title": ("serious", "Duplicate page titles", "Several pages share the same title.",
                        "Same title as /"),
    "noindex_in_sitemap": ("serious", "Noindex pages in the sitemap",
                           "The sitemap lists pages that ask not to be indexed.", "meta robots noindex"),
    "missing_meta_description": ("warning", "Missing meta description",
                                 "Search results show a snippet picked by the search engine.", None),
    "missing_alt_text": ("warning", "Images without alt text", "Screen readers and image search get no text.",
                         "3 images without alt"),
    "missing_h1": ("warning", "Missing H1 heading", "The page has no main heading.", None),
    "redirect_chain": ("warning", "Redirect chains", "A link goes through two or more redirects.",
                       "301 → 301 → 200"),
    "hreflang/invalid": ("warning", "Invalid hreflang codes", "Language alternates use unknown codes.",
                         "hreflang=\"tr-TUR\""),
    "thin_content": ("info", "Thin content", "The page has fewer than 250 words.", "180 words"),
    "missing_canonical": ("info", "Missing canonical tag", "The preferred address of the page is not declared.",
                          None),
    "large_images": ("info", "Large images", "Images over 300 KB slow the page down.", "1.2 MB hero.jpg"),
}

SLUGS = ["hakkimizda", "iletisim", "hizmetler", "blog/seo-ipuclari", "urunler", "kampanyalar", "sss",
         "referanslar", "blog/2026-trendleri", "kariyer", "galeri", "fiyatlar", "blog/yerel-seo",
         "magaza", "randevu", "kvkk", "gizlilik", "ekibimiz", "projeler", "haberler"]

SITES = [
    # id, name, domain, score, pages, gsc, ga4, gbp, repo, channel, uptime, monitor ok, keywords, issue codes
    ("site_cagri", "Çağrı Ödeme Şirketi", "cagriodeme.com.tr", 91, 284, True, True, True, "cagri-odeme/web",
     "github", "up", ["missing_alt_text", "thin_content", "large_images", "hreflang/invalid"]),
    ("site_lale", "Lale Butik Otel", "laleotel.com", 84, 96, True, True, True, None, "wordpress", "up",
     ["missing_meta_description", "large_images", "redirect_chain"]),
    ("site_kuzeyege", "Kuzey Ege Zeytinyağları Kooperatifi ve Doğal Ürünler Pazarı", "kuzeyegezeytin.com", 67, 412,
     True, False, True, None, "shopify", "up",
     ["duplicate_title", "slow_lcp", "missing_meta_description", "missing_alt_text", "thin_content"]),
    ("site_mavidis", "Mavi Diş Kliniği", "mavidis.com.tr", 73, 58, True, True, True, None, "wordpress", "up",
     ["slow_lcp", "missing_h1", "missing_canonical", "missing_alt_text"]),
    ("site_atlas", "Atlas Lojistik", "atlaslojistik.com", 52, 133, True, False, False, "atlas-lojistik/site",
     "github", "up", ["mixed_content", "noindex_in_sitemap", "redirect_chain", "missing_meta_description",
                      "large_images"]),
    ("site_bereket", "Bereket Fırın", "bereketfirin.com", 45, 37, False, False, True, None, None, "up",
     ["broken_links", "slow_lcp", "missing_meta_description", "missing_h1", "thin_content"]),
    ("site_yildizhukuk", "Yıldız Hukuk Bürosu", "yildizhukuk.av.tr", 38, 71, True, True, False, None, "wordpress",
     "up", ["broken_links", "http_4xx", "duplicate_title", "missing_meta_description", "missing_alt_text"]),
    ("site_pembepati", "Pembe Pati Veteriner", "pembepati.vet", 58, 412, True, True, True, None, "wordpress", "up",
     ["slow_lcp", "duplicate_title", "missing_alt_text", "missing_canonical"]),
    ("site_gokturk", "Göktürk Yazılım", "gokturkyazilim.io", 88, 162, True, True, False, "gokturk/web", "github",
     "up", ["large_images", "missing_canonical"]),
    ("site_safak", "Şafak Mimarlık & İç Tasarım Stüdyosu — İstanbul · Ankara · İzmir", "safakmimarlik.com.tr", 79,
     205, True, True, True, None, "wordpress", "up",
     ["slow_lcp", "missing_alt_text", "large_images", "thin_content"]),
    ("site_denizkenari", "Deniz Kenarı Restoran", "denizkenari.com.tr", 29, 44, False, True, True, None, None,
     "down", ["broken_links", "mixed_content", "http_4xx", "slow_lcp", "missing_meta_description", "missing_h1"]),
    ("site_yenigirisim", "Yeni Girişim Atölyesi", "yenigirisim.co", None, 0, False, False, False, None, None, None,
     []),
]

SITES_BOSPHORUS = [
    ("site_bogazicihaber", "Boğaziçi Haber", "bogazicihaber.com", 76, 1840, True, True, False, None, "wordpress",
     "up", ["duplicate_title", "slow_lcp", "missing_alt_text", "thin_content"]),
    ("site_kitapkurdu", "Kitap Kurdu Yayınları", "kitapkurdu.com.tr", 62, 310, True, False, True, None, "shopify",
     "up", ["broken_links", "mixed_content", "missing_meta_description", "large_images"]),
    ("site_marmaraspor", "Marmara Spor Kulübü", "marmaraspor.org", 81, 120, True, True, False, None, None, None,
     ["missing_canonical", "large_images"]),
]

KEYWORDS = {
    "site_cagri": ["sanal pos", "online ödeme sistemi", "ödeme linki", "pos cihazı fiyatları", "fatura ödeme",
                   "taksitli ödeme", "e-ticaret ödeme altyapısı", "mobil ödeme"],
    "site_lale": ["butik otel istanbul", "sultanahmet otel", "balayı oteli", "kahvaltı dahil otel"],
    "site_kuzeyege": ["soğuk sıkım zeytinyağı", "ayvalık zeytinyağı", "organik zeytin", "zeytinyağı fiyatları",
                      "doğal sabun", "köy peyniri"],
    "site_mavidis": ["diş kliniği kadıköy", "implant fiyatları", "diş beyazlatma", "ortodonti", "zirkonyum kaplama"],
    "site_atlas": ["lojistik firması", "parsiyel taşımacılık", "depolama hizmeti", "uluslararası nakliye"],
    "site_bereket": ["ekşi mayalı ekmek", "fırın ataşehir", "glutensiz ekmek"],
    "site_yildizhukuk": ["boşanma avukatı", "iş hukuku avukatı", "kira hukuku", "miras avukatı"],
    "site_pembepati": ["veteriner beşiktaş", "kedi kısırlaştırma", "köpek aşı takvimi", "7/24 veteriner"],
    "site_gokturk": ["yazılım firması", "mobil uygulama geliştirme", "erp yazılımı", "özel yazılım"],
    "site_safak": ["iç mimar istanbul", "ofis tasarımı", "villa projesi", "mimarlık ofisi ankara"],
    "site_denizkenari": ["balık restoranı", "deniz ürünleri", "sahil restoranı kadıköy"],
    "site_bogazicihaber": ["son dakika haberleri", "istanbul haberleri", "ekonomi haberleri"],
    "site_kitapkurdu": ["çocuk kitapları", "roman önerileri", "kitap seti"],
    "site_marmaraspor": ["basketbol okulu", "yüzme kursu"],
}

CONTENT_TITLES = [
    ("blog_post", "2027'de yerel SEO: küçük işletmeler için 12 adım"),
    ("blog_post", "Google Business Profile yorumlarına nasıl cevap verilir?"),
    ("landing_page", "Kampanya sayfası: Kış fırsatları"),
    ("page_rewrite", "Hakkımızda sayfasının yeniden yazımı"),
    ("faq", "Sık sorulan sorular: fiyatlar ve randevu"),
    ("blog_post", "Yapay zekâ aramalarında görünür olmak"),
    ("blog_post", "Mobil hız: 3 saniyenin altına inmenin yolları"),
]

STATUSES_BY_SITE = {
    "site_cagri": ["published", "review", "scheduled", "draft", "published"],
    "site_lale": ["review", "published"],
    "site_kuzeyege": ["draft", "review", "failed", "published"],
    "site_mavidis": ["approved", "published"],
    "site_atlas": ["draft", "review"],
    "site_pembepati": ["draft", "published"],
    "site_safak": ["scheduled", "published", "published"],
    "site_gokturk": ["published"],
}
# Every item in the review stage is a draft or in review, so that the site's "content" counts
# (which the site page sums as awaiting review) match what the content list files under
# "To review". These items once had no text; they draw theirs from their own generator, so
# that the rest of the data keeps its values.
OWN_TEXT_RNG = {"site_kuzeyege": (0,), "site_atlas": (0, 1)}


def make_site(row, org_index):
    (sid, name, domain, score, pages, gsc, ga4, gbp, repo, channel, uptime, codes) = row
    never = score is None
    groups, totals, affected = [], {}, 0
    for code in codes:
        severity, title, hint, _ = ISSUES[code]
        scale = {"critical": (2, 25), "serious": (3, 40), "warning": (4, 80), "info": (2, 60)}[severity]
        count = rng.randint(*scale) if score is None or score < 80 else rng.randint(1, scale[1] // 3)
        count = min(count, max(1, pages))
        groups.append({"code": code, "title": title, "hint": hint, "severity": severity, "count": count})
        totals[severity] = totals.get(severity, 0) + count
        affected += count
    order = {"critical": 0, "serious": 1, "warning": 2, "info": 3}
    groups.sort(key=lambda g: (order[g["severity"]], -g["count"]))
    statuses = STATUSES_BY_SITE.get(sid, [])
    content_counts = {}
    for s in statuses:
        content_counts[s] = content_counts.get(s, 0) + 1
    crawled_days = 1 + (sum(map(ord, sid)) % 5) if not never else None
    history = []
    if not never:
        s = max(10, score - rng.randint(4, 14))
        for w in range(8, 0, -1):
            history.append({"date": day(w * 7), "score": s})
            s = max(5, min(100, s + rng.randint(-2, 4)))
        history.append({"date": day(crawled_days), "score": score})
    site = {
        "id": sid, "name": name, "domain": domain, "url": f"https://{domain}/",
        "healthScore": score, "issueTotals": totals, "issues": groups,
        "pages": pages, "affectedPages": min(pages, int(affected * 0.7)),
        "trackedKeywords": len(KEYWORDS.get(sid, [])),
        "pendingTasks": 0,
        "content": content_counts,
        "index": {"counts": {} if never else {"pass": int(pages * 0.82), "fail": int(pages * 0.05),
                                              "neutral": pages - int(pages * 0.82) - int(pages * 0.05)}},
        "integrations": {"gsc": gsc, "ga4": ga4, "gbp": gbp, "pixel": gsc and ga4,
                         "pixelLastSeenAt": ago(hours=5) if gsc and ga4 else None,
                         "llmsTxt": score is not None and score >= 80, "indexnow": repo is not None,
                         "repo": repo, "contentChannel": channel},
        "uptime": None if uptime is None else {"status": uptime,
                                               "uptime30d": 0.9712 if uptime == "down" else
                                               round(0.995 + rng.random() * 0.0049, 5)},
        "lastCrawl": None if never else {"id": f"crawl_{sid[5:]}_{crawled_days}", "startedAt":
                                         ago(days=crawled_days, minutes=23), "finishedAt": ago(days=crawled_days),
                                         "pages": pages, "status": "done"},
        "scoreHistory": history,
        "createdAt": ago(days=400 - 23 * org_index - len(sid) * 3) if not never else ago(days=2),
    }
    if sid == "site_pembepati":
        site["runningCrawl"] = {"id": "crawl_pembepati_live", "startedAt": ago(minutes=6), "status": "running",
                                "pagesCrawled": 148, "_pagesTotal": 412, "_polls": 3}
    return site


def make_pages(site):
    sid, domain = site["id"], site["domain"]
    pages = {}
    issues = {}
    for g in site["issues"]:
        _, _, _, detail = ISSUES[g["code"]]
        urls = []
        for i in range(g["count"]):
            slug = SLUGS[(i * 7 + len(g["code"])) % len(SLUGS)]
            u = f"https://{domain}/{slug}" + (f"?sayfa={i}" if i >= len(SLUGS) // 2 else "")
            urls.append({"url": u, "detail": None if detail is None else
                         detail.replace("{u}", f"/{SLUGS[(i + 3) % len(SLUGS)]}-eski").replace("{d}", domain)})
        issues[g["code"]] = {"urls": urls, "ignored": []}
    pages["issues"] = issues

    rows = []
    for i, kw in enumerate(KEYWORDS.get(sid, [])):
        ranked = not (site["healthScore"] is None or (i == len(KEYWORDS[sid]) - 1 and i > 2))
        pos = rng.randint(1, 48) if ranked else None
        best = max(1, pos - rng.randint(0, 6)) if pos else None
        rows.append({"id": f"kw_{sid[5:]}_{i + 1}", "keyword": kw, "position": pos, "best": best,
                     "change": rng.choice([-4, -2, -1, 0, 0, 1, 2, 3, 5]) if pos else None,
                     "volume": rng.choice([90, 170, 260, 480, 880, 1300, 2400, 5400, 9900]),
                     "kd": rng.randint(8, 78), "aiOverview": rng.random() < 0.35, "aiCited": rng.random() < 0.15,
                     "intent": rng.choice(["informational", "commercial", "transactional", "navigational"]),
                     "url": f"https://{domain}/{SLUGS[i % len(SLUGS)]}" if pos else None})
        # A fall of n places means the week before ranked n better: the best is at least that.
        if pos and rows[-1]["change"] < 0:
            rows[-1]["best"] = min(best, pos + rows[-1]["change"])
    pages["keywords"] = {"keywords": rows,
                         "dataSource": {"ok": True, "connected": True} if sid != "site_atlas" else
                         {"ok": False, "connected": True, "code": 40104,
                          "message": "The data provider's balance is exhausted."}}

    content = []
    for i, status in enumerate(STATUSES_BY_SITE.get(sid, [])):
        ctype, title = CONTENT_TITLES[(i + len(sid)) % len(CONTENT_TITLES)]
        draw = random.Random(f"{sid}:{i}") if i in OWN_TEXT_RNG.get(sid, ()) else rng
        words = None if status in ("idea", "planned", "generating", "failed") else draw.randint(650, 2400)
        item = {"id": f"cnt_{sid[5:]}_{i + 1}", "title": title, "type": ctype, "status": status,
                "wordCount": words, "targetKeywords": KEYWORDS.get(sid, ["seo"])[:2],
                "eeat": {"score": draw.randint(55, 92)} if words else None,
                "excerpt": None if words is None else
                "Bu yazıda, sitenizin arama sonuçlarında daha görünür olması için uygulanabilir adımları "
                "topladık. Her adımın yanında beklenen etkiyi ve gereken süreyi bulacaksınız.",
                "metaDescription": None if words is None else f"{title} — {site['name']} rehberi.",
                "error": "The model did not finish within the time limit." if status == "failed" else None,
                "scheduledFor": day(-4 - i) if status == "scheduled" else None,
                "publishedUrl": f"https://{domain}/blog/{i + 1}" if status == "published" else None,
                "prUrl": f"https://github.example/{site['integrations']['repo']}/pull/{40 + i}"
                if status == "review" and site["integrations"]["repo"] else None,
                "createdAt": ago(days=3 + i * 4, hours=i)}
        content.append(item)
    pages["content"] = content

    ints = site["integrations"]
    pages["traffic"] = {
        "gsc": {"linked": ints["gsc"], "clicks": max(5, site["pages"] // 2 + rng.randint(10, 120)),
                "impressions": site["pages"] * rng.randint(18, 40) + 400,
                "position": round(rng.uniform(8, 28), 1), "lastSyncAt": ago(hours=3)},
        "ga4": {"linked": ints["ga4"], "sessions": site["pages"] + rng.randint(60, 300),
                "organicShare": round(rng.uniform(0.4, 0.7), 2), "keyEvents": rng.randint(2, 18),
                "landing": [{"landingPage": "/", "share": 0.34}, {"landingPage": f"/{SLUGS[2]}", "share": 0.18},
                            {"landingPage": f"/{SLUGS[3]}", "share": 0.11}, {"landingPage": f"/{SLUGS[6]}",
                                                                            "share": 0.07}]},
        "queries": [{"query": kw["keyword"], "clicks": rng.randint(8, 240), "impressions": rng.randint(400, 9000),
                     "ctr": round(rng.uniform(0.6, 9.5), 1), "position": kw["position"] or round(rng.uniform(20, 60), 1)}
                    for kw in rows],
    }

    pages["geo"] = {"byProvider": {name: {"runs": 30, "mentions": rng.randint(0, 18), "cites": rng.randint(0, 9)}
                                   for name in ["ChatGPT", "Perplexity", "Gemini", "Google AI Overviews"]},
                    "topDomains": [{"domain": d, "n": rng.randint(3, 40)} for d in
                                   [domain, "wikipedia.org", "eksisozluk.com", "hurriyet.com.tr", "sikayetvar.com"]]}

    if ints["gbp"]:
        reviews = [{"rating": r, "reviewer": who, "comment": text, "replyComment": reply,
                    "createTime": ago(days=d)} for r, who, text, reply, d in [
            (5, "Elif T.", "Çok ilgililer, kesinlikle tavsiye ederim.", "Teşekkür ederiz Elif Hanım!", 3),
            (4, "Mehmet K.", "Hizmet iyi ama otopark sorunu var.", None, 6),
            (2, "Gökhan Y.", "Randevu saatinde yarım saat bekledim.", None, 12),
            (5, "Ayşegül Ö.", "Harika bir deneyimdi. Ekibe teşekkürler.", "Biz teşekkür ederiz!", 20)]]
        pages["local"] = {"linked": True, "location": site["name"], "syncedAt": ago(hours=4),
                          "stats": {"avg": 4.4, "count": 128 + len(sid), "unreplied": 2}, "reviews": reviews}
    else:
        pages["local"] = {"linked": False, "location": None, "stats": None, "reviews": [], "syncedAt": None}

    pages["changes"] = [] if site["healthScore"] is None else [
        {"kind": "title_changed", "url": f"https://{domain}/", "createdAt": ago(days=1, hours=2),
         "before": f"{site['name']} | Ana Sayfa", "after": f"{site['name']} — Resmi Site"},
        {"kind": "new_page", "url": f"https://{domain}/{SLUGS[8]}", "createdAt": ago(days=3), "before": None,
         "after": None},
        {"kind": "status_changed", "url": f"https://{domain}/{SLUGS[5]}", "createdAt": ago(days=4), "before": "200",
         "after": "404"},
        {"kind": "meta_changed", "url": f"https://{domain}/{SLUGS[2]}", "createdAt": ago(days=9), "before": None,
         "after": "Profesyonel hizmetlerimizle tanışın."}]

    counts = site["index"]["counts"]
    pages["indexStatus"] = {"counts": counts, "canonicalMismatch": 0 if not counts else rng.randint(0, 6),
                            "lastCheckedAt": ago(hours=11) if counts else None,
                            "dropped": [] if not counts else [
                                {"url": f"https://{domain}/{SLUGS[11]}", "previous": "pass", "verdict": "neutral",
                                 "checkedAt": ago(days=2)}]}

    if site["uptime"] is None:
        pages["uptime"] = None
    else:
        down = site["uptime"]["status"] == "down"
        daily = [{"date": day(d), "uptime": 1.0 if rng.random() < 0.8 else round(rng.uniform(0.97, 0.999), 4)}
                 for d in range(29, -1, -1)]
        if down:
            daily[-1]["uptime"] = 0.62
        incidents = [{"start": ago(days=11, hours=4), "end": ago(days=11, hours=3, minutes=41),
                      "error": "HTTP 502", "checks": 4}]
        if down:
            incidents.insert(0, {"start": ago(minutes=38), "end": None, "error": "timeout", "checks": 6})
        pages["uptime"] = {"url": f"https://{domain}/", "status": site["uptime"]["status"],
                           "uptime": site["uptime"]["uptime30d"], "avgMs": rng.randint(180, 900),
                           "sslExpiresAt": ahead(days=9) if sid == "site_atlas" else ahead(days=70 + len(sid)),
                           "daily": daily, "incidents": incidents}

    rivals = {"site_cagri": ["iyzico.example", "paytr.example", "param.example"],
              "site_mavidis": ["dentgroup.example", "gulusdis.example"],
              "site_kuzeyege": ["zeytindali.example", "egeden.example", "tariskoop.example"]}.get(sid, [])
    pages["competitors"] = [{"domain": d, "stats": {"gap": rng.randint(20, 300), "theyWin": rng.randint(10, 120),
                                                    "weWin": rng.randint(5, 90), "total": rng.randint(80, 500)},
                             "intersections": rng.randint(30, 260)} for d in rivals]
    pages["gap"] = [] if not rivals else [
        {"keyword": f"{kw} {suffix}", "volume": rng.choice([110, 320, 590, 1600, 3600]), "kd": rng.randint(5, 80),
         "bestPosition": rng.randint(3, 30)} for kw in KEYWORDS.get(sid, [])[:4] for suffix in ["fiyat", "nasıl"]]
    pages["backlinks"] = {
        "latest": {"backlinks": site["pages"] * 11 + 140, "referringDomains": site["pages"] // 3 + 25,
                   "newLinks": rng.randint(0, 40), "lostLinks": rng.randint(0, 15), "toxic": rng.randint(0, 6)},
        "counts": {"toxic": rng.randint(0, 6), "follow": site["pages"] * 8, "nofollow": site["pages"] * 3},
        "topDomains": [{"domain": d, "n": rng.randint(2, 90), "rank": rng.randint(20, 95)} for d in
                       ["hurriyet.com.tr", "sikayetvar.com", "linkedin.com", "yandex.com.tr", "medium.com"]],
        "anchors": [{"anchor": a, "n": rng.randint(1, 60)} for a in [site["name"], domain, "tıklayın", ""]],
        "dataSource": pages["keywords"]["dataSource"]} if site["healthScore"] is not None else {
        "latest": {}, "counts": {}, "topDomains": [], "anchors": [], "dataSource": {"ok": True, "connected": True}}
    pages["outreach"] = [] if not rivals else [
        {"id": f"out_{sid[5:]}_{i + 1}", "domain": d, "contactEmail": f"editor@{d}", "notes": n, "status": s}
        for i, (d, n, s) in enumerate([("fintechhaber.example", "Konuk yazı teklifi", "contacted"),
                                       ("girisimci.example", "", "replied"),
                                       ("ekonomist.example", "Röportaj", "won"),
                                       ("dijitalpazar.example", "Cevap yok", "")])]
    return pages


sites_by_org = {"org_anatolia": [make_site(s, 0) for s in SITES],
                "org_bosphorus": [make_site(s, 1) for s in SITES_BOSPHORUS],
                "org_fresh": [], "org_bench": []}
site_pages = {s["id"]: make_pages(s) for org in sites_by_org.values() for s in org}

# --- activity ---------------------------------------------------------------------------------

NOTIFS = [
    ("uptime.down", "critical", "Deniz Kenarı Restoran is down", "No answer for 6 checks (timeout).",
     "/sites/site_denizkenari/monitors", 0.63, False),
    ("issue.new", "critical", "23 broken links on Bereket Fırın", "Found by the crawl of 14 December.",
     "/sites/site_bereket/issues/broken_links", 19, False),
    ("lead.new", "info", "New lead: Mavi Köşe Pastanesi", "Found for \"pastane ataşehir\".", "/leads", 22, False),
    ("keyword.rank_change", "warning", "\"boşanma avukatı\" dropped to position 9", "Yıldız Hukuk Bürosu, −4.",
     "/sites/site_yildizhukuk/keywords", 27, False),
    ("content.ready", "info", "Draft ready: Google Business Profile yorumları", "Kuzey Ege Zeytinyağları",
     "/sites/site_kuzeyege/content/cnt_kuzeyege_2", 30, False),
    ("task.proposed", "info", "4 new tasks wait for approval", None, "/todo", 34, True),
    ("crawl.finished", "success", "Crawl finished: Çağrı Ödeme Şirketi", "284 pages, health 91.",
     "/sites/site_cagri", 40, True),
    ("report.ready", "info", "November report is ready", "Portfolio, 28 days.",
     "https://app.quillmor.example/reports/rep_nov", 55, True),
    ("uptime.up", "success", "Atlas Lojistik is up again", "Down for 19 minutes.", "/sites/site_atlas/monitors",
     70, True),
    ("issue.new", "warning", "Slow pages on Şafak Mimarlık", "LCP above 4 s on 12 pages.",
     "/sites/site_safak/issues/slow_lcp", 80, True),
    ("social.published", "success", "LinkedIn post published", "Lale Butik Otel", None, 96, True),
    ("billing.renewal", "warning", "Your plan renews on 1 March", None, "/billing", 120, True),
    ("lead.new", "info", "New lead: Kadıköy Fizyoterapi", None, "/leads", 150, True),
    ("issue.new", "critical", "Mixed content on Atlas Lojistik", "Found on 9 pages.",
     "/sites/site_atlas/issues/mixed_content", 170, True),
]


def notifications_for(prefix, entries):
    out = []
    for i, (event, sev, title, body, href, hours, read) in enumerate(entries):
        created = ago(hours=hours)
        out.append({"id": f"ntf_{prefix}_{i + 1}", "event": event, "severity": sev, "title": title, "body": body,
                    "href": href, "createdAt": created,
                    "readAt": None if not read else (NOW - timedelta(hours=hours) + timedelta(hours=1))
                    .strftime("%Y-%m-%dT%H:%M:%SZ")})
    return out


TASKS = [
    ("Fix 23 broken internal links", "awaiting_approval", "technical", 5, "Bereket Fırın", "site_bereket", 2,
     "Replace or remove links to pages that answer 404; the list is in the issue."),
    ("Add meta descriptions to 18 pages", "awaiting_approval", "content", 3, "Yıldız Hukuk Bürosu",
     "site_yildizhukuk", 5, None),
    ("Compress the hero images", "proposed", "speed", 4, "Şafak Mimarlık & İç Tasarım Stüdyosu — İstanbul · Ankara · İzmir",
     "site_safak", 7, "Five images above 1 MB slow the home page down on mobile."),
    ("Reply to 2 Google reviews", "proposed", "local", 2, "Mavi Diş Kliniği", "site_mavidis", 1, None),
    ("Serve images over HTTPS", "approved", "technical", 5, "Atlas Lojistik", "site_atlas", 3,
     "Nine pages load images from http://cdn.atlaslojistik.com."),
    ("Write a landing page for \"implant fiyatları\"", "in_progress", "content", 4, "Mavi Diş Kliniği",
     "site_mavidis", 10, None),
    ("Build 5 backlinks from local news sites", "failed", "links", 3, "Kuzey Ege Zeytinyağları Kooperatifi ve Doğal Ürünler Pazarı",
     "site_kuzeyege", -2, "The outreach e-mails bounced."),
    ("Remove noindex pages from the sitemap", "done", "technical", 4, "Atlas Lojistik", "site_atlas", -6, None),
    ("Add llms.txt", "done", "technical", 2, "Göktürk Yazılım", "site_gokturk", -12, None),
    ("Link the Google Business Profile", "done", "local", 3, "Lale Butik Otel", "site_lale", -20, None),
    ("Fix the duplicate titles", "rejected", "content", 2, "Pembe Pati Veteriner", "site_pembepati", -3, None),
]


def tasks_for(prefix, workspace, entries):
    return [{"id": f"tsk_{prefix}_{i + 1}", "title": t, "status": st, "group": g, "impact": imp, "site": site,
             "siteId": sid, "workspace": workspace, "dueAt": ahead(days=due) if due >= 0 else ago(days=-due),
             "description": desc, "createdAt": ago(days=4 + i)}
            for i, (t, st, g, imp, site, sid, due, desc) in enumerate(entries)]


SOCIAL = [
    ("linkedin_post", "Anadolu Dijital", "Yerel SEO'da yorumlar neden bu kadar önemli? 3 ipucu 👇", "review",
     ahead(days=2, hours=3), None, None),
    ("instagram_image", "@lalebutikotel", "Kış kahvaltımız hazır ☕️ #istanbul #butikotel", "review", None, None,
     "https://images.quillmor.example/social/lale-kahvalti.jpg"),
    ("x_post", "@cagriodeme", "Yeni ödeme linkleriyle tahsilat artık 30 saniye.", "scheduled", ahead(days=1), None,
     None),
    ("facebook_post", "Bereket Fırın", "Ekşi mayalı ekmeklerimiz her sabah 07:00'de fırından çıkıyor!", "published",
     None, ago(days=3), "https://images.quillmor.example/social/bereket.jpg"),
    ("linkedin_article", "Göktürk Yazılım", "Özel yazılımda bakım maliyetini düşürmenin 5 yolu", "failed", None,
     None, None),
    ("instagram_reel", "@pembepativet", "Kedinizin aşı takvimi 🐾", "approved", None, None, None),
]


def social_for(prefix, entries):
    out = []
    for i, (kind, account, text, status, scheduled, published, image) in enumerate(entries):
        out.append({"id": f"soc_{prefix}_{i + 1}", "kind": kind, "account": account, "text": text,
                    "status": status, "scheduledAt": scheduled, "publishedAt": published, "imageUrl": image,
                    "permalink": f"https://social.example/p/{prefix}{i + 1}" if status == "published" else None,
                    "error": "The access token of the page has expired." if status == "failed" else None,
                    "createdAt": ago(days=1 + i, hours=i * 2)})
    return out


LEADS = [
    ("Mavi Köşe Pastanesi", "pastane ataşehir", "new", 4.6, 212, 41, "slow", "Atatürk Mah. Ertuğrul Gazi Sk. 12, Ataşehir",
     "+90 216 555 12 34", "merhaba@mavikose.example", "mavikose.example", None, 0.9),
    ("Kadıköy Fizyoterapi", "fizyoterapi kadıköy", "new", 4.9, 87, None, "no_site", "Caferağa Mah. Moda Cd. 45, Kadıköy",
     "+90 216 555 98 76", None, None, None, 3),
    ("Ege Oto Servis", "oto servis bornova", "new", 3.8, 45, 33, "no_ssl", "Kazımdirik Mah. 372. Sk. 8, Bornova",
     "0232 555 44 11", "info@egeoto.example", "http://egeoto.example", None, 5),
    ("Nil Çiçekçilik", "çiçekçi nişantaşı", "contacted", 4.7, 301, 62, "ok", "Teşvikiye Mah. Abdi İpekçi Cd. 3",
     "+90 212 555 33 22", "siparis@nilcicek.example", "https://nilcicek.example", "Called on Monday; wants an offer.", 9),
    ("Özgür Hukuk", "avukat çankaya", "contacted", 4.2, 19, 55, "slow", "Kızılay Mah. Atatürk Blv. 101, Çankaya",
     "+90 312 555 01 02", None, "ozgurhukuk.example", None, 12),
    ("Çamlıca Kreş", "kreş üsküdar", "won", 4.8, 150, 71, "ok", "Kısıklı Mah. Çamlıca Cd. 19, Üsküdar",
     "+90 216 555 66 77", "kayit@camlicakres.example", "https://camlicakres.example", "Signed for 12 months.", 20),
    ("Şirin Kuaför", "kuaför beşiktaş", "lost", 4.1, 64, 38, "slow", None, "+90 212 555 87 65", None,
     "sirinkuafor.example", "Chose another agency.", 26),
    ("Göl Balıkçısı", "balık restoranı eğirdir", "ignored", 4.5, 430, None, "no_site", "Eğirdir, Isparta",
     None, None, None, None, 33),
    ("Akdeniz Yelken Kulübü", "yelken kursu antalya", "new", 5.0, 12, 48, "ok", "Konyaaltı, Antalya",
     "+90 242 555 10 20", "kulup@akdenizyelken.example", "https://akdenizyelken.example", None, 40),
]


def leads_for(prefix, entries):
    return [{"id": f"lead_{prefix}_{i + 1}", "name": n, "query": q, "status": st, "rating": r, "reviews": rv,
             "siteScore": score, "siteStatus": sst, "address": addr, "phone": phone, "email": email,
             "website": web, "notes": notes, "createdAt": ago(days=d)}
            for i, (n, q, st, r, rv, score, sst, addr, phone, email, web, notes, d) in enumerate(entries)]


def reports_for(prefix, entries):
    return [{"id": f"rep_{prefix}_{i + 1}", "title": t, "siteId": sid, "days": d,
             "url": f"https://app.quillmor.example/r/{prefix}{i + 1}", "createdAt": ago(days=c)}
            for i, (t, sid, d, c) in enumerate(entries)]


activity = {
    "org_anatolia": {
        "notifications": notifications_for("ana", NOTIFS),
        "tasks": tasks_for("ana", "Anadolu Dijital Ajans", TASKS),
        "social": social_for("ana", SOCIAL),
        "leads": leads_for("ana", LEADS),
        "reports": reports_for("ana", [("Portfolio report · November", None, 28, 14),
                                       ("Çağrı Ödeme Şirketi · weekly", "site_cagri", 7, 1),
                                       ("Bereket Fırın · monthly", "site_bereket", 28, 9),
                                       ("Yıldız Hukuk Bürosu · quarter", "site_yildizhukuk", 90, 30),
                                       ("Portfolio report · October", None, 28, 45)]),
    },
    "org_bosphorus": {
        "notifications": notifications_for("bos", [
            ("issue.new", "critical", "2 new critical issues on Kitap Kurdu Yayınları", None,
             "/sites/site_kitapkurdu", 7, False),
            ("crawl.finished", "success", "Crawl finished: Boğaziçi Haber", "1,840 pages.",
             "/sites/site_bogazicihaber", 30, True),
            ("report.ready", "info", "Weekly report is ready", None, "/reports", 50, True)]),
        "tasks": tasks_for("bos", "Boğaziçi Yayın Grubu", [
            ("Fix the broken links on the shop", "awaiting_approval", "technical", 4, "Kitap Kurdu Yayınları",
             "site_kitapkurdu", 3, None),
            ("Shorten the article titles", "done", "content", 2, "Boğaziçi Haber", "site_bogazicihaber", -5, None)]),
        "social": [],
        "leads": [],
        "reports": reports_for("bos", [("Boğaziçi Haber · weekly", "site_bogazicihaber", 7, 2)]),
    },
    "org_fresh": {
        "notifications": notifications_for("fre", [
            ("welcome", "info", "Welcome to Quillmor", "Add your first site to start.", "/sites/new", 20, False)]),
        "tasks": [], "social": [], "leads": [], "reports": [],
    },
    "org_bench": {
        "notifications": notifications_for("ben", NOTIFS[:5]),
        "tasks": tasks_for("ben", "Benchmark Holding", TASKS[:4]), "social": [], "leads": leads_for("ben", LEADS[:3]),
        "reports": [],
    },
}

# --- service documents ---------------------------------------------------------------------------

config = {"maintenance": {"enabled": False, "message": ""}, "support": {"email": "destek@quillmor.example"},
          "minVersion": {"windows": "1.0.0"}, "storeUrls": {"windows": "https://quillmor.example/indir"}}

assistant = {
    "models": [{"id": "quill-pro", "label": "Quill Pro", "isDefault": True},
               {"id": "quill-fast", "label": "Quill Fast", "isDefault": False}],
    "commands": ["seo_round", "content_from_gap", "backlink_outreach", "agent_tasks", "weekly_report"],
    "expansions": {
        "seo_round": "Run an SEO round for {site}: read the latest crawl, list the critical and serious issues "
                     "with their pages, and propose the three fixes with the most impact. Answer in {language}.",
        "content_from_gap": "Find keyword gaps against the competitors of {site} and draft two article ideas "
                            "with target keywords. Answer in {language}.",
        "backlink_outreach": "Suggest five outreach targets for {site} from the referring domains of its "
                             "competitors, with a short pitch each. Answer in {language}.",
        "agent_tasks": "Work through the approved tasks of {site} with the Quillmor tools and report what "
                       "you did. Answer in {language}.",
        "weekly_report": "Write the weekly report for {site}: traffic, positions, health and what changed. "
                         "Answer in {language}."}}

downloads = {
    "latest": {"version": "1.4.0", "file": "Quillmor-Setup-1.4.0.exe",
               "notes": {"tr": "Yeni asistan komutları, daha hızlı site listesi ve hata düzeltmeleri.",
                         "en": "New assistant commands, a faster site list and bug fixes."}},
    "releases": [
        {"version": "1.4.0", "date": "2026-12-10", "file": "Quillmor-Setup-1.4.0.exe",
         "notes": {"tr": "Yeni asistan komutları, daha hızlı site listesi ve hata düzeltmeleri.",
                   "en": "New assistant commands, a faster site list and bug fixes."}},
        {"version": "1.3.2", "date": "2026-11-04",
         "notes": {"tr": "Bildirimlerde düzeltmeler.", "en": "Fixes in notifications."}},
        {"version": "1.3.0", "date": "2026-10-01", "url": "https://elsewhere.example/Quillmor-1.3.0.exe",
         "notes": {"tr": "Yerel işletme ekranı.", "en": "The local business screen."}},
        {"version": "1.2.5", "date": "", "notes": {"tr": "İlk masaüstü sürümü."}}]}

meta = {"now": NOW.strftime("%Y-%m-%dT%H:%M:%SZ")}


# The service's site and content identifiers are hexadecimal (deep links only match those);
# the data above is seeded from readable slugs, which are swapped for such ids on output.
def hex_ids():
    ids = {}
    for n, site in enumerate(SITES + SITES_BOSPHORUS, start=1):
        ids[site[0]] = f"5e1a{n:08x}"
    return ids


def _hex_content(m, ids):
    site = "site_" + m.group(1)
    return f"c0de{int(ids[site][4:], 16):04x}{int(m.group(2)):04x}" if site in ids else m.group(0)


def write(name, value):
    ids = hex_ids()
    text = json.dumps(value, ensure_ascii=False, indent=1) + "\n"
    text = re.sub(r"(?<![A-Za-z0-9_])cnt_([a-z]+)_(\d+)(?![A-Za-z0-9_])", lambda m: _hex_content(m, ids), text)
    text = re.sub(r"(?<![A-Za-z0-9_])(site_[a-z]+)(?![A-Za-z0-9_])", lambda m: ids.get(m.group(1), m.group(1)), text)
    (OUT / name).write_text(text, encoding="utf-8")


OUT.mkdir(parents=True, exist_ok=True)
write("meta.json", meta)
write("accounts.json", accounts)
write("orgs.json", orgs)
write("sites.json", sites_by_org)
write("site_pages.json", site_pages)
write("activity.json", activity)
write("config.json", config)
write("assistant.json", assistant)
write("downloads.json", downloads)
