/* Monthly revenue by region, with the best customer of each region. */
SELECT r.name region, date_trunc('month', o.placed_at) month,
       SUM(l.qty * l.price) revenue, COUNT(DISTINCT o.id) orders
  FROM regions r, customers c, orders o, order_lines l
 WHERE c.region_id = r.id AND o.customer_id = c.id AND l.order_id = o.id
   AND o.status NOT IN ('cancelled', 'draft')
   AND (o.placed_at >= :from_date OR :from_date IS NULL)
 GROUP BY r.name, date_trunc('month', o.placed_at)
HAVING SUM(l.qty * l.price) > 1000.50
 ORDER BY region ASC, month DESC;

select c.id, c.name from customers c where exists (select 1 from orders o where o.customer_id = c.id and o.total > (select avg(total) from orders)) and c.name like 'A%';

SELECT a.x, b.y FROM a, b WHERE a.k = b.k(+) AND a.z BETWEEN 1 AND 10
UNION ALL
SELECT a.x, NULL FROM a WHERE NOT EXISTS (SELECT * FROM b WHERE b.k = a.k);

select e.name "Employee", m.name as "Manager's name", 1.5e3 * e.salary, .25, 3.
from emp e, emp m where e.mgr = m.id and e.dept_id in (10, 20, 30) order by 1, 2;

-- a line comment is no comment to the formatter
select "quoted ""name""", 'it''s', x->y, a . b, t.c alias, d from t1 x, t2 y;
