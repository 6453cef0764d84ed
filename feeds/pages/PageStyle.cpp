/*
 * Holds the CSS that Document places in the style element of the pages it builds. Colours are
 * named once as custom properties on :root, and a media query gives the same names other values
 * for a dark theme, so the rules further down refer to names and work in both. The rest styles the
 * classes that the page fragments, the charts and the icons write into their HTML, which makes
 * those class names a contract between the markup and this text. Including the header matters: its
 * extern declaration gives the constant external linkage, which a const at namespace scope lacks
 * by default.
 */
#include "feeds/pages/PageStyle.h"

namespace nimbora::feeds {

// The raw string ends only at its css delimiter, so quotes and parentheses need no escaping. Order
// counts where selectors are equally specific: .now and .period must follow .card to override its
// background and margin, and the 600px block must follow the plain .day and .big rules. A new
// colour belongs in both :root blocks unless one value suits both themes. In the three-column day
// row the sky's word is hidden, so date, icon and temperatures fill the first line, while wind
// spans columns 1 and 2 of the second and leaves the third to rain.
const std::string_view kPageStyle = R"css(
:root{color-scheme:light dark;--bg:#eef2f7;--fg:#17212b;--muted:#5a6775;--card:#fff;
--edge:#dbe2ea;--grid:#e3e8ee;--accent:#1c64c8;--temp:#e4572e;--felt:#8e5bd8;--max:#e4572e;
--min:#2b7bd6;--band:rgba(228,87,46,.10);--rain:#3d8fe0;--sun:#f4a300;--moon:#c9a227;
--cloud:#a9b4c0;--far:#ccd4dd;--snow:#5aa9e6;--bolt:#f4a300;--now:linear-gradient(135deg,#e6f0fc,#fff)}
@media (prefers-color-scheme:dark){:root{--bg:#0f141a;--fg:#e5ebf1;--muted:#98a5b3;
--card:#19212a;--edge:#2a3541;--grid:#26313c;--accent:#7ab4ff;--temp:#ff8a5b;--felt:#b99af5;
--max:#ff8a5b;--min:#6fb0ff;--band:rgba(255,138,91,.13);--rain:#5aa7ff;--sun:#ffc53d;
--moon:#f3d37a;--cloud:#c3ccd6;--far:#7d8995;--snow:#9fd0ff;--bolt:#ffc53d;
--now:linear-gradient(135deg,#1c2a3a,#19212a)}}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--fg);
font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans","DejaVu Sans",sans-serif}
main{max-width:880px;margin:0 auto;padding:20px 16px 28px}
.narrow main,.compact main{max-width:520px}
.narrow main{padding:12px 10px 20px}
a{color:var(--accent)}
header.top{display:flex;flex-wrap:wrap;align-items:baseline;justify-content:space-between;
gap:4px 16px;margin-bottom:10px}
h1{font-size:1.9rem;margin:0;letter-spacing:-.01em}
h2{font-size:1.05rem;margin:0 0 10px}
.place,.stamp,.muted{color:var(--muted);margin:0;font-size:.9rem}
nav{display:flex;flex-wrap:wrap;gap:6px;margin:0 0 14px}
nav a{padding:4px 11px;border-radius:999px;background:var(--card);border:1px solid var(--edge);
text-decoration:none;font-size:.9rem}
nav a[aria-current]{background:var(--accent);border-color:var(--accent);color:var(--card)}
nav a.lang{margin-left:auto}
nav.units{margin-top:-6px}nav.units a{font-size:.85em;padding:2px 9px}
.card{background:var(--card);border:1px solid var(--edge);border-radius:14px;padding:16px;
margin:0 0 14px}
.now{background:var(--now)}
.now-main{display:flex;align-items:center;gap:18px}
.now .label{margin:0;color:var(--muted);font-size:.95rem}
.big{font-size:2.8rem;font-weight:650;margin:0;line-height:1.1}
.sky-text{margin:2px 0 0;font-size:1.1rem}
.felt{margin:0;color:var(--muted)}
dl.facts{display:grid;grid-template-columns:repeat(auto-fit,minmax(140px,1fr));gap:8px 16px;
margin:14px 0 0}
dl.facts div{border-top:1px solid var(--edge);padding-top:6px}
dt{color:var(--muted);font-size:.85rem}
dd{margin:0;font-weight:600}
.periods{display:grid;grid-template-columns:repeat(3,1fr);gap:10px;margin:0 0 14px}
.period{text-align:center;margin:0}
.period .name{font-weight:600;margin:0}
.period .t{font-size:1.35rem;font-weight:650;margin:0}
.period p{margin:2px 0}
.chart{width:100%;height:auto;display:block}
.chart .grid line{stroke:var(--grid);stroke-width:1}
.chart text{fill:var(--muted);font-size:12px}
.chart .ytick{text-anchor:end;dominant-baseline:middle}
.chart .btick{text-anchor:start;dominant-baseline:middle;fill:var(--rain)}
.chart .btickline{stroke:var(--rain)}
.chart .xlabel,.chart .xsub,.chart .value{text-anchor:middle}
.chart .xlabel{fill:var(--fg)}
.chart .value{fill:var(--fg);font-weight:600;paint-order:stroke;stroke:var(--card);
stroke-width:4px;stroke-linejoin:round}
.chart .bar{fill:var(--rain);opacity:.75}
.chart .line{fill:none;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}
.chart .line.temp,.chart .line.max{stroke:var(--temp)}
.chart .line.felt{stroke:var(--felt);stroke-dasharray:6 5;stroke-width:2}
.chart .line.min{stroke:var(--min)}
.chart .dots.max circle{fill:var(--max)}
.chart .dots.min circle{fill:var(--min)}
.chart .band{fill:var(--band)}
.chart .slot{fill:transparent}
.chart .slot:hover{fill:var(--band)}
.legend{display:flex;flex-wrap:wrap;gap:14px;margin:6px 0 0;font-size:.85rem;color:var(--muted)}
.legend span::before{content:"";display:inline-block;width:18px;height:0;margin-right:6px;
vertical-align:middle;border-top:3px solid var(--c)}
.legend .felt::before{border-top-style:dashed}
.legend .rain::before{height:10px;border:0;background:var(--rain);width:10px}
.hours{display:flex;gap:4px;overflow-x:auto;margin:12px 0 0;padding:0;list-style:none}
.hours li{flex:1 0 64px;text-align:center;padding:6px 2px;border-radius:10px}
.hours li:nth-child(odd){background:var(--bg)}
.hours .h{color:var(--muted);font-size:.85rem}
.hours .t{font-weight:650}
.hours .p{color:var(--rain);font-size:.8rem;min-height:1.1em}
ol.days{list-style:none;margin:0;padding:0}
.day{display:grid;grid-template-columns:minmax(120px,1.3fr) 44px minmax(110px,1.4fr) 112px 1.2fr 76px;
align-items:center;gap:10px;padding:8px 0;border-top:1px solid var(--edge)}
.day:first-child{border-top:0}
.day .date b{display:block}
.day .date span{color:var(--muted);font-size:.9rem}
.day .temps{white-space:nowrap}
.day .hi{font-weight:700;font-size:1.15rem}
.day .lo{color:var(--muted);margin-left:6px}
.day .rain{color:var(--rain);text-align:right}
.narrow .day,.compact .day{grid-template-columns:1fr 40px 104px;row-gap:2px}
.narrow .day .sky,.compact .day .sky{display:none}
.narrow .day .wind,.compact .day .wind{grid-column:1/3;font-size:.85rem;color:var(--muted)}
.narrow .day .rain,.compact .day .rain{font-size:.85rem}
.narrow dl.facts,.compact dl.facts{grid-template-columns:1fr 1fr}
.narrow .periods{grid-template-columns:repeat(3,1fr);gap:6px}
.narrow .big{font-size:2.3rem}
.wind svg{vertical-align:-3px;margin-right:3px}
.arrow{fill:var(--fg)}
.icon .sun circle{fill:var(--sun)}
.icon .ray{stroke:var(--sun);stroke-width:3.2;stroke-linecap:round;fill:none}
.icon .moon{fill:var(--moon)}
.icon .cloud{fill:var(--cloud)}
.icon .far .cloud{fill:var(--far)}
.icon .halo{fill:var(--card);stroke:var(--card);stroke-width:5}
.icon .drop{stroke:var(--rain);stroke-width:3;stroke-linecap:round;fill:none}
.icon .drizzle{fill:var(--rain)}
.icon .flake{stroke:var(--snow);stroke-width:2.2;stroke-linecap:round;fill:none}
.icon .bolt{fill:var(--bolt)}
.icon .fog{stroke:var(--cloud);stroke-width:3.5;stroke-linecap:round;fill:none}
.short{max-width:560px;margin:12vh auto;text-align:center}
footer{color:var(--muted);font-size:.85rem;margin-top:16px;text-align:center}
@media (max-width:600px){.day{grid-template-columns:1fr 40px 104px;row-gap:2px}
.day .sky{display:none}.day .wind{grid-column:1/3;font-size:.85rem;color:var(--muted)}
.day .rain{font-size:.85rem}.periods{gap:6px}.big{font-size:2.3rem}}
)css";

} // namespace nimbora::feeds
