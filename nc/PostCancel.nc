M5
{{#retractZ}}
G53 G0 Z0
{{/retractZ}}
{"fro":1.0}
{"tro":1.0}
{"spo":1.0}
